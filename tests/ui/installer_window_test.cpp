// The access installer at the first idle moment, against temporary folders.
#include <QRegularExpression>
#include <filesystem>

#include "install/udev_rule.h"
#include "suites.h"
#include "ui_fixture.h"

namespace cartivo::testing {

// Checks what the window does at startup about its udev rule file, with temporary folders in place
// of the system's. SetRuleFolders takes the folder to write to, then the folders to search, and is
// called before Start, where the check happens. The outcome is read from the folders and from the
// message boxes the test dialogs recorded.
class InstallerWindow : public QObject {
  Q_OBJECT

 private slots:
  void ruleInEitherFolderWritesNothingAndShowsNoBox() {
    Window w(0x800000, {}, {"/alltest"});  // whatever the mode
    std::filesystem::create_directories(w.dir / "etc");
    std::filesystem::create_directories(w.dir / "lib");
    // The rule lies only in the second search folder, and its one-byte content shows that the file
    // being there is enough.
    WriteFile(w.dir / "lib/60-cartivo.rules", {'#'});
    w.form->SetRuleFolders({w.dir / "etc", {w.dir / "etc", w.dir / "lib"}});
    QVERIFY(w.Start());
    QVERIFY(w.dialogs->Boxes().empty());
    QVERIFY(!std::filesystem::exists(w.dir / "etc/60-cartivo.rules"));
  }

  void missingRuleIsWrittenAndTheBoxSaysWhere() {
    Window w(0x800000, {}, {"/rom"});
    std::filesystem::create_directories(w.dir / "etc");
    w.form->SetRuleFolders({w.dir / "etc", {w.dir / "etc", w.dir / "lib"}});
    QVERIFY(w.Start());
    const auto boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), size_t{1});
    QCOMPARE(boxes[0].caption, QString("Driver Install"));
    QCOMPARE(boxes[0].icon, MsgIcon::Information);
    QVERIFY(boxes[0].text.startsWith("Driver install to Linux\n\nRule Path: " +
                                     QString::fromStdString(w.dir / "etc/60-cartivo.rules")));
    QVERIFY(std::filesystem::exists(w.dir / "etc/60-cartivo.rules"));
    QCOMPARE(w.Status(0), QString("Device Connected"));  // and then it connects
  }

  void unwritableFolderGivesTheBoxWithTheCommand() {
    Window w;
    // A plain file stands where the parent folder would have to be, so creating rules.d below it
    // fails whatever rights the test runs with.
    WriteFile(w.dir / "file", {1});
    w.form->SetRuleFolders({w.dir / "file/rules.d", {w.dir / "file/rules.d"}});
    QVERIFY(w.Start());
    const auto boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), size_t{1});
    QVERIFY(boxes[0].text.contains("could not be written"));
    QVERIFY(boxes[0].text.contains(QRegularExpression("\nsudo \\S*cartivo-cli install-rules$")));
  }
};

static RegisterSuite<InstallerWindow> registerInstallerWindow("InstallerWindow");

}  // namespace cartivo::testing

#include "installer_window_test.moc"
