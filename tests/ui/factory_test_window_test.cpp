// The factory test in the test panel: the frames of a pass, the verdict label's
// text and colour, the buttons' captions, Stop, the test file chooser and Blank.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <cstdlib>

#include "colour_checks.h"
#include "suites.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

// The step of 5 and the prime modulus 211 let the bytes repeat only every 211 positions, so a
// 32-byte or 4096-byte block that lands in its neighbour's place does not match. Values stay
// within 0x21 to 0xF3, never 0x00 or 0xFF: i = 42 gives 33 + 210 = 243, and i = 43 wraps to 33 + 4
// = 37.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(0x21 + i * 5 % 211);
  return bytes;
}

// "" when the verdict shows `spec`, or where that does not read on the panel, its readable kin.
QString LabelColour(const Window& w, const QColor& spec) {
  const QPalette palette = w.Get<QLabel>("labCheckSRAM")->palette();
  // An empty result means the colour is right, so callers compare with QString() and a failing
  // check prints what is wrong.
  return ColourProblem(palette.color(QPalette::WindowText), spec, palette.color(QPalette::Window));
}

// A window in ROM test mode with a 64 KiB test file typed into the panel.
struct TestWindow {
  // The window is built first, in the initialiser list, because the work folder and the test file
  // both lie under its own folder. The tests call Start() themselves afterwards, so the variable
  // and the edit are in place by then.
  explicit TestWindow(const QStringList& mode = {"/rom"}, const std::vector<Placed>& contents = {})
      : w(0x800000, contents, mode) {
    ::setenv("CARTIVO_WORK_DIR", (w.dir / "work").c_str(), 1);
    file = w.dir / "test.bin";
    WriteFile(file, Pattern(0x10000));
    w.Get<QLineEdit>("edTestSRAM")->setText(QString::fromStdString(file));
  }
  // The variable belongs to the whole process: left set, it would still name this window's folder
  // while later tests run.
  ~TestWindow() { ::unsetenv("CARTIVO_WORK_DIR"); }
  QString Verdict() const { return w.Get<QLabel>("labCheckSRAM")->text(); }
  Window w;
  std::string file;
};

}  // namespace

class FactoryTestWindow : public QObject {
  Q_OBJECT

 private slots:
  void romPassWritesReadsBackAndSaysOkInGreen() {
    TestWindow t;
    QVERIFY(t.w.Start());
    // Start() has already exchanged frames with the adapter; dropping them makes index 0 below the
    // first frame of the pass.
    t.w.Sim()->ClearFrames();
    t.w.Get("btnTestSRAM")->click();
    t.w.WaitIdle();
    const auto writes = t.w.FramesOf(Command::WriteFlash);
    // The first 128 writes clear one header in each 32 KiB slot of page 1 (0x400000 / 0x8000); the
    // other 2048 carry the 64 KiB file, 32 bytes to a frame (0x10000 / 32).
    QCOMPARE(writes.size(), size_t{128 + 2048});
    QCOMPARE(writes[0].address, 0x130u);
    // Slot 127 is the last one of page 1: 0x130 + 127 * 0x8000 = 0x3F8130, just below page 2 at
    // 0x400000.
    QCOMPARE(writes[127].address, 0x130u + 127 * 0x8000);
    QCOMPARE(writes[128].address, 0u);
    // In plain ascending order the last frame would be the one at 0xFFE0. The frame at 0x120
    // covers 0x120 to 0x13F, and with it 0x130, which the clearing step wrote to.
    QCOMPARE(writes.back().address, 0x120u);  // the header's block with the signature last
    const auto reads = t.w.FramesOf(Command::ReadFlash);
    // 64 KiB in steps of 4096 bytes make 16 reads; the loop checks that they ascend without a gap
    // or a repeat.
    QCOMPARE(reads.size(), size_t{16});
    for (size_t k = 0; k < reads.size(); ++k) {
      QCOMPARE(reads[k].address, uint32_t(4096 * k));
      QCOMPARE(reads[k].length, 4096u);
    }
    QCOMPARE(t.Verdict(), QString("OK"));
    QCOMPARE(LabelColour(t.w, QColor(0, 128, 0)), QString());
    // The bytes read back end up in the work folder, so this check depends on the variable that
    // TestWindow sets.
    QCOMPARE(ReadFile(t.w.dir / "work/GBTestROM.gb"), Pattern(0x10000));
    QCOMPARE(t.w.Get("btnTestSRAM")->text(), QString("&Test"));
    QVERIFY(t.w.Get<QWidget>("pMain")->isEnabled());
    QVERIFY(t.w.dialogs->Boxes().empty());  // page 1 was listed empty: nothing to ask about
  }

  // Page 1 lists a game: the pass, which clears page 1 and writes from address 0,
  // asks first, No by default. No leaves the card as it was; Yes runs the pass.
  void gamesOnPageOneAreAskedAboutFirst_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::newRow("Test, No") << "btnTestSRAM" << kIdNo;
    QTest::newRow("Test, Yes") << "btnTestSRAM" << kIdYes;
    QTest::newRow("Write, No") << "btnTestWrite" << kIdNo;
    QTest::newRow("Write, Yes") << "btnTestWrite" << kIdYes;
  }
  void gamesOnPageOneAreAskedAboutFirst() {
    QFETCH(QString, button);
    QFETCH(int, answer);
    TestWindow t({"/rom"}, {{0x0, MakeRom("KEEP ME", 0x8000, 3)}});
    QVERIFY(t.w.Start());
    QCOMPARE(RowCount(t.w.Get<QTreeView>("lvCardRom")), 1);
    const auto before = ReadFile(t.w.imagePath);
    t.w.Sim()->ClearFrames();
    t.w.dialogs->answers = {answer};
    QPushButton* clicked = t.w.Get(button.toLatin1());
    // Taken before the click, since the button reads "&Stop" while its job runs and must get this
    // text back.
    const QString caption = clicked->text();
    clicked->click();
    t.w.WaitIdle();

    const auto boxes = t.w.dialogs->Boxes();
    QCOMPARE(boxes.size(), size_t{1});
    QCOMPARE(boxes[0].text, QString("Are you sure to overwrite the card from address 0?"));
    QCOMPARE(boxes[0].caption, QString("Write"));
    QCOMPARE(boxes[0].buttons, MsgButtons::YesNo);
    QCOMPARE(boxes[0].defaultButton, MsgDefault::No);
    if (answer == kIdNo) {
      QCOMPARE(t.w.CountOf(Command::WriteFlash), size_t{0});
      QCOMPARE(t.w.CountOf(Command::EraseBlock), size_t{0});
      // The whole image is compared, so a changed byte outside page 1 would be noticed as well.
      QVERIFY(ReadFile(t.w.imagePath) == before);
      QCOMPARE(t.Verdict(), QString());
      QCOMPARE(RowCount(t.w.Get<QTreeView>("lvCardRom")), 1);
    } else {
      QCOMPARE(t.w.CountOf(Command::WriteFlash), size_t{128 + 2048});
      QCOMPARE(t.Verdict(), QString("OK"));
    }
    QCOMPARE(clicked->text(), caption);
    QVERIFY(t.w.Get<QWidget>("pMain")->isEnabled());
    QVERIFY(t.w.Get("btnTestSRAM")->isEnabled());
  }

  void wrongByteFailsInRedAtItsOffset() {
    TestWindow t;
    QVERIFY(t.w.Start());
    t.w.Sim()->Faults().wrongByteAddress = 0x1234;
    // Inverting the expected byte makes sure that the two differ. At 0x1234 (4660) the pattern
    // holds 33 + 23300 % 211 = 123, or 0x7B, so the adapter returns 0x84 there.
    t.w.Sim()->Faults().wrongByteValue = static_cast<uint8_t>(~Pattern(0x10000)[0x1234]);
    t.w.Get("btnTestSRAM")->click();
    t.w.WaitIdle();
    QCOMPARE(t.Verdict(), QString("FAILED in 00001234"));
    QCOMPARE(LabelColour(t.w, QColor(Qt::red)), QString());
  }

  void pageTwoKeepsItsBaseAfterThePass() {
    TestWindow t;
    QVERIFY(t.w.Start());
    t.w.Get<QComboBox>("cbPart")->setCurrentIndex(1);
    t.w.form->cbPartChange();
    t.w.WaitIdle();
    // The page must really have changed first: with a base of 0, the checks below could not tell a
    // pass that ignores the selected page from one that follows it.
    QCOMPARE(t.w.session().PageBase, 0x400000);
    t.w.Sim()->ClearFrames();
    t.w.dialogs->answers = {kIdYes};  // page 1 is not the one listed: what it holds is asked about
    t.w.Get("btnTestSRAM")->click();
    t.w.WaitIdle();
    QCOMPARE(t.w.dialogs->Boxes().size(), size_t{1});
    QCOMPARE(t.w.dialogs->Boxes()[0].text, QString("Are you sure to overwrite the card from address 0?"));
    QCOMPARE(t.Verdict(), QString("OK"));
    QCOMPARE(t.w.FramesOf(Command::WriteFlash)[0].address, 0x130u);
    QCOMPARE(t.w.FramesOf(Command::ReadFlash)[0].address, 0u);
    QCOMPARE(t.w.session().PageBase, 0x400000);
    QCOMPARE(t.w.Get<QComboBox>("cbPart")->currentIndex(), 1);
  }

  void writeAloneSaysOkWithoutReadingBack() {
    TestWindow t;
    QVERIFY(t.w.Start());
    t.w.Sim()->ClearFrames();
    t.w.Get("btnTestWrite")->click();
    t.w.WaitIdle();
    QCOMPARE(t.Verdict(), QString("OK"));
    QCOMPARE(LabelColour(t.w, QColor(0, 128, 0)), QString());
    // "OK" after Write alone says that the frames were sent without an error; no byte on the card
    // has been compared.
    QCOMPARE(t.w.CountOf(Command::ReadFlash), size_t{0});
    QCOMPARE(t.w.CountOf(Command::WriteFlash), size_t{128 + 2048});
    QCOMPARE(t.w.Get("btnTestWrite")->text(), QString("&Write"));
  }

  void stop_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("duringRead");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("Test, during the write") << "btnTestSRAM" << false << "FAILED in 00000000";
    QTest::newRow("Test, during the read-back") << "btnTestSRAM" << true << "CANCLED";
    QTest::newRow("Write, during the write") << "btnTestWrite" << false << "FAILED in 00000000";
  }
  void stop() {
    QFETCH(QString, button);
    QFETCH(bool, duringRead);
    QFETCH(QString, verdict);
    TestWindow t;
    QVERIFY(t.w.Start());
    t.w.Sim()->ClearFrames();
    QPushButton* clicked = t.w.Get(button.toLatin1());
    const QString caption = clicked->text();
    QString shownWhileRunning;
    t.w.During([&] {
      // The write case waits for 328 frames, 200 past the 128 header clears, so the stop falls
      // among the file's own frames. The read case waits for two of the 16 reads, when the writing
      // is over.
      const bool due =
          duringRead ? t.w.CountOf(Command::ReadFlash) >= 2 : t.w.CountOf(Command::WriteFlash) >= 128 + 200;
      if (!due) return false;
      shownWhileRunning = clicked->text();
      // The button that started the job also stops it, so this second click is the stop request.
      // Its caption is sampled just before, while the job still runs.
      clicked->click();
      return true;
    });
    clicked->click();
    t.w.WaitIdle();
    QCOMPARE(shownWhileRunning, QString("&Stop"));
    QCOMPARE(t.Verdict(), verdict);
    QCOMPARE(LabelColour(t.w, verdict == "CANCLED" ? QColor(Qt::black) : QColor(Qt::red)), QString());
    // A stop during the read-back comes after all 2176 writes, so the limit on writes applies only
    // to the other rows. The limit on reads holds for every row, as a stopped write reaches at
    // most a few of them.
    QVERIFY(t.w.CountOf(Command::WriteFlash) < size_t{128 + 2048} || duringRead);
    QVERIFY(t.w.CountOf(Command::ReadFlash) < size_t{16});
    QCOMPARE(clicked->text(), caption);
  }

  void missingTestFileAsksForOneWithTheModesFilter() {
    TestWindow t({"/sram"});
    QVERIFY(t.w.Start());
    t.w.Get<QLineEdit>("edTestSRAM")->setText(QString::fromStdString(t.w.dir / "none.sav"));
    t.w.Sim()->ClearFrames();
    t.w.Get("btnTestSRAM")->click();  // the chooser is cancelled: nothing happens
    t.w.WaitIdle();
    QCOMPARE(t.w.dialogs->shown.back().kind, QString("open"));
    QCOMPARE(t.w.dialogs->shown.back().request.filter,
             QString("Game Boy Save File (*.sav)|*.sav|All Files (*.*)|*.*"));
    QVERIFY(t.w.Sim()->Frames().empty());
    QCOMPARE(t.Verdict(), QString());
    // With a file queued the chooser returns it; the same click then puts the path into the edit
    // and runs the pass, with no further click needed.
    t.w.dialogs->files = {Files({t.file})};
    t.w.Get("btnTestSRAM")->click();
    t.w.WaitIdle();
    QCOMPARE(t.w.Get<QLineEdit>("edTestSRAM")->text(), QString::fromStdString(t.file));
    QCOMPARE(t.Verdict(), QString("OK"));
    QCOMPARE(t.w.CountOf(Command::ReadSave), size_t{16});
  }

  // Blank formats every page, those not listed too: asked first, No by default.
  void blankFormatsTheWholeChipWhenTheUserSaysYes_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << kIdNo;
    QTest::newRow("Yes") << kIdYes;
  }
  void blankFormatsTheWholeChipWhenTheUserSaysYes() {
    QFETCH(int, answer);
    // The game is on page 2 while page 1 is listed empty, so the question cannot depend on the
    // rows shown.
    TestWindow t({"/rom"}, {{0x400000, MakeRom("ON PAGE 2", 0x8000, 5)}});
    QVERIFY(t.w.Start());
    const auto before = ReadFile(t.w.imagePath);
    t.w.Sim()->ClearFrames();
    t.w.dialogs->answers = {answer};
    t.w.Get("btnTestFormat")->click();
    t.w.WaitIdle();
    const auto boxes = t.w.dialogs->Boxes();
    QCOMPARE(boxes.size(), size_t{1});
    QCOMPARE(boxes[0].text, QString("Are you sure to format chip?"));
    QCOMPARE(boxes[0].caption, QString("Format"));
    QCOMPARE(boxes[0].defaultButton, MsgDefault::No);
    if (answer == kIdNo) {
      QCOMPARE(t.w.CountOf(Command::WriteFlash), size_t{0});
      QVERIFY(ReadFile(t.w.imagePath) == before);
      QCOMPARE(t.Verdict(), QString());
    } else {
      QCOMPARE(t.Verdict(), QString("OK"));
      // One header write for each 32 KiB slot of the chip, 0x800000 / 0x8000 = 256, which is 128
      // for each of the two pages.
      QCOMPARE(t.w.CountOf(Command::WriteFlash), size_t{256});
    }
  }
};

static RegisterSuite<FactoryTestWindow> registerFactoryTestWindow("FactoryTestWindow");

}  // namespace cartivo::testing

#include "factory_test_window_test.moc"
