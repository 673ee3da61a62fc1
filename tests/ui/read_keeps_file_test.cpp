// A read in the window that does not finish (Stop, the window closed during it,
// the adapter gone) leaves the file it was to replace as it was, leaves no
// partial file beside it, and says so in the status bar.
#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>
#include <filesystem>

#include "suites.h"
#include "support/digests.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace fs = std::filesystem;

class ReadKeepsFile : public QObject {
  Q_OBJECT

 private slots:
  void aReadThatDoesNotFinishKeepsTheOldFile_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("old");
    for (const char* button : {"btnRead", "btnReadSRAM", "btnReadAll"}) {
      for (const char* ending : {"stop", "close", "unplug"}) {
        for (const bool old : {true, false}) {
          QTest::newRow(QString("%1, %2, %3").arg(button, ending, old ? "old file" : "no file").toLatin1())
              << button << ending << old;
        }
      }
    }
  }

  void aReadThatDoesNotFinishKeepsTheOldFile() {
    QFETCH(QString, button);
    QFETCH(QString, ending);
    QFETCH(bool, old);
    Window w(0x800000, {{0, MakeRom("BIG", 0x100000, 5)}}, {"/alltest"});
    QVERIFY(w.Start());
    const std::string target = w.dir / "kept.bin";
    const std::vector<uint8_t> before(0x2345, 0x3C);
    if (old) WriteFile(target, before);

    const Command reads = button == "btnReadSRAM" ? Command::ReadSave : Command::ReadFlash;
    if (button == "btnRead") {
      SelectRow(w.Get<QTreeView>("lvCardRom"), 0);
      w.dialogs->files = {Files({target})};
    } else if (button == "btnReadSRAM") {
      w.dialogs->files = {Files({target}, 0)};
    } else {
      w.Get<QComboBox>("cbSize")->setCurrentIndex(5);  // 1 MiB
      w.Get<QLineEdit>("Edit1")->setText(QString::fromStdString(target));
    }
    w.Sim()->ClearFrames();
    if (ending == "unplug") w.Sim()->Faults().unplugAfterFrames = w.Sim()->FrameCount() + 12;
    if (ending == "close") w.dialogs->answers = {kIdYes};
    bool ended = false;
    size_t readsSeen = 0;  // an adapter that is gone is let go: its frames are counted as they come
    w.During([&] {
      readsSeen = w.CountOf(reads);
      if (w.CountOf(reads) < 10) return false;
      if (ending == "stop") w.Get(button.toLatin1().constData())->click();
      if (ending == "close") w.form->close();
      ended = true;
      return true;
    });
    w.Get(button.toLatin1().constData())->click();
    w.WaitIdle();

    QVERIFY(ending == "unplug" || ended);
    const size_t readsSent = ending == "unplug" ? readsSeen : w.CountOf(reads);
    QVERIFY(readsSent > 0);
    QVERIFY(readsSent < (reads == Command::ReadSave ? 32u : 256u));  // it did not finish
    if (old) {
      QVERIFY(ReadFile(target) == before);
    } else {
      QVERIFY(!fs::exists(target));
    }
    for (const auto& entry : fs::directory_iterator(w.dir.path())) {
      const std::string name = entry.path().filename().string();
      QVERIFY2(name == "card.bin" || name == "card.bin.sav" || (old && name == "kept.bin"), name.c_str());
    }
    const QString path = QString::fromStdString(target);
    const QString said =
        old ? "the old file \"" + path + "\" was kept." : "no file was written (\"" + path + "\").";
    QVERIFY2(w.Status(1).endsWith(said), qPrintable(w.Status(1)));
    QVERIFY(w.Status(1).startsWith(ending == "unplug" ? "Read failed: " : "Read stopped: "));
  }

  void aFinishedReadReplacesTheOldFile() {
    Window w;
    QVERIFY(w.Start());
    const std::string target = w.dir / "save.sav";
    WriteFile(target, std::vector<uint8_t>(0x100, 0x11));
    w.dialogs->files = {Files({target}, 0)};
    w.Get("btnReadSRAM")->click();
    w.WaitIdle();
    QCOMPARE(ReadFile(target), std::vector<uint8_t>(0x20000, 0xFF));
    // No failure: the status gives the checksums of what was written.
    Digests sums;
    QVERIFY(DigestFile(target, sums));
    QCOMPARE(w.Status(1), QString::fromStdString("CRC32 " + sums.crc32 + ", SHA-1 " + sums.sha1));
  }
};

static RegisterSuite<ReadKeepsFile> registered("ReadKeepsFile");

}  // namespace cartivo::testing

#include "read_keeps_file_test.moc"
