// Started without a usable adapter, the window says why and what to do: plug
// it in when there is none; when one is there but cannot be opened, a box
// names the cause and, for a missing right of access, the udev rule and the
// command that installs it. The device panel keeps "Device Disconnected".
#include <QLabel>
#include <QStatusBar>
#include <filesystem>

#include "suites.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

QLabel* DevicePanel(const Window& w) { return w.Get<QLabel>("StatusBarPanel0"); }

// An adapter that is there but does not open, for `failure` and `why`.
AdapterOpener Refusing(OpenFailure failure, std::string why) {
  return [failure, why](const std::string&, std::string* whyOut, OpenFailure* failureOut) {
    *whyOut = why;
    *failureOut = failure;
    return std::unique_ptr<Link>();
  };
}

}  // namespace

class DeviceAdviceWindow : public QObject {
  Q_OBJECT

 private slots:
  void withoutAnAdapterThePanelSaysToPlugItIn() {
    Window w(0);  // no card image: nothing plugged in
    QVERIFY(w.Start());
    QCOMPARE(w.Status(0), QString("Device Disconnected"));
    QVERIFY(w.dialogs->Boxes().empty());  // the everyday case asks for no click
    const QString tip = DevicePanel(w)->toolTip();
    QVERIFY2(tip.startsWith("No adapter found (the chip image \"" + QString::fromStdString(w.imagePath) +
                            "\" does not exist). Plug the adapter in"),
             qPrintable(tip));
    QVERIFY(DevicePanel(w)->accessibleDescription().endsWith(tip));

    // Plugged in: the advice goes.
    MakeChipImage(w.imagePath, 0x800000, {});
    w.form->DeviceChange();
    QCOMPARE(w.Status(0), QString("Device Connected"));
    QCOMPARE(DevicePanel(w)->toolTip(), QString());
    QCOMPARE(DevicePanel(w)->accessibleDescription(), QString("Device state"));
  }

  void anAdapterThatCannotBeOpenedIsExplained_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("ruleInstalled");
    QTest::addColumn<QStringList>("said");
    const QString noAccess = "The adapter is plugged in, but this user may not open it.";
    QTest::newRow("no access, no rule") << int(OpenFailure::NoAccess) << false
                                        << QStringList{noAccess, "The udev rule RULES/60-cartivo.rules",
                                                       "install-rules\nthen unplug the adapter"};
    QTest::newRow("no access, rule in place")
        << int(OpenFailure::NoAccess) << true
        << QStringList{noAccess, "The access rule RULES/60-cartivo.rules is installed: unplug the adapter"};
    QTest::newRow("in use") << int(OpenFailure::InUse) << false
                            << QStringList{"another program holds it (held elsewhere)", "Close that program"};
    QTest::newRow("unusable") << int(OpenFailure::Unusable) << false
                              << QStringList{"it cannot be used (no endpoints)."};
  }
  void anAdapterThatCannotBeOpenedIsExplained() {
    QFETCH(int, failure);
    QFETCH(bool, ruleInstalled);
    QFETCH(QStringList, said);
    Window w;
    const std::string rules = w.dir / "rules.d";
    std::filesystem::create_directories(rules);
    if (ruleInstalled) WriteFile(rules + "/60-cartivo.rules", {'#'});
    // A target nobody can write to: no rule is written by this test.
    w.form->SetRuleFolders({w.dir / "file/rules.d", {rules}});
    WriteFile(w.dir / "file", {1});
    const std::string why = failure == int(OpenFailure::InUse) ? "held elsewhere" : "no endpoints";
    w.session().openAdapter = Refusing(OpenFailure(failure), why);
    QVERIFY(w.Start());

    QCOMPARE(w.Status(0), QString("Device Disconnected"));
    std::vector<ShownDialog> boxes;
    for (const auto& box : w.dialogs->Boxes()) {
      if (box.caption != "Driver Install") boxes.push_back(box);
    }
    QCOMPARE(boxes.size(), size_t{1});
    QCOMPARE(boxes[0].caption, w.form->windowTitle());
    QCOMPARE(boxes[0].icon, MsgIcon::Warning);
    for (QString part : said) {
      part.replace("RULES/", QString::fromStdString(ruleInstalled ? rules + "/" : w.dir / "file/rules.d/"));
      QVERIFY2(boxes[0].text.contains(part), qPrintable(boxes[0].text + "\n---\n" + part));
    }
    QCOMPARE(DevicePanel(w)->toolTip(), boxes[0].text);

    // Told once for each cause: another device change with the same cause asks no click,
    // one that finds nothing clears it, and the cause coming back is told again.
    const size_t shown = w.dialogs->Boxes().size();
    w.form->DeviceChange();
    QCOMPARE(w.dialogs->Boxes().size(), shown);
    w.session().openAdapter = Refusing(OpenFailure::NotPresent, "");
    w.form->DeviceChange();
    QCOMPARE(w.dialogs->Boxes().size(), shown);
    QVERIFY(DevicePanel(w)->toolTip().startsWith("No adapter found. Plug the adapter in"));
    w.session().openAdapter = Refusing(OpenFailure(failure), why);
    w.form->DeviceChange();
    QCOMPARE(w.dialogs->Boxes().size(), shown + 1);
  }
};

static RegisterSuite<DeviceAdviceWindow> registered("DeviceAdviceWindow");

}  // namespace cartivo::testing

#include "device_advice_test.moc"
