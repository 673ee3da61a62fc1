// The operation pattern through the real buttons: Stop, the close question,
// Escape, and Format versus Erase by the right Ctrl key.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTreeView>
#include <algorithm>
#include <filesystem>

#include "suites.h"
#include "ui/key_tracker.h"
#include "ui_fixture.h"

namespace cartivo::testing {

class Operations : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    KeyTracker::Instance().Reset();
    QSettings("Cartivo", "Cartivo").remove(kFullWriteSetting);
  }

  void stopDuringAReadEndsAtTheNextBlock() {
    Window w(0x800000, {{0x100000, MakeRom("BIG", 0x100000, 5)}});
    QVERIFY(w.Start());
    auto* cards = w.Get<QTreeView>("lvCardRom");
    QCOMPARE(RowCount(cards), 1);
    SelectRow(cards, 0);
    const std::string target = w.dir / "big.gb";
    w.dialogs->files = {Files({target})};
    w.Sim()->ClearFrames();

    size_t readsAtStop = 0;
    size_t framesAtStop = 0;
    QString captionWhileRunning;
    w.During([&] {
      if (w.CountOf(Command::ReadFlash) < 10) return false;
      readsAtStop = w.CountOf(Command::ReadFlash);
      framesAtStop = w.Sim()->Frames().size();
      captionWhileRunning = w.Get("btnRead")->text();
      w.Get("btnRead")->click();  // the Stop click, nested in the read's event pumping
      w.WaitIdle();
      return true;
    });
    w.Get("btnRead")->click();
    w.WaitIdle();

    QCOMPARE(w.dialogs->shown.front().request.fileName, QString("BIG.gb"));
    QCOMPARE(captionWhileRunning, QString("&Stop"));
    QCOMPARE(w.CountOf(Command::ReadFlash), readsAtStop);  // not one block more
    QVERIFY(!std::filesystem::exists(target));             // nothing that looks like a game
    // The end steps run once, after the read's last block: one identification.
    std::vector<Command> after;
    for (size_t i = framesAtStop; i < w.Sim()->Frames().size(); ++i)
      after.push_back(w.Sim()->Frames()[i].command);
    QCOMPARE(after, std::vector<Command>({Command::ReadChipId}));
    QCOMPARE(w.Get("btnRead")->text(), QString("&Read"));
    QVERIFY(w.Get<QWidget>("pMain")->isEnabled());
    QVERIFY(w.Get("btnRead")->isEnabled());
    QCOMPARE(w.Get<QProgressBar>("ProgressBar")->value(), 0);
    // What the stop left, past the identification that empties the status.
    QCOMPARE(w.Status(1), "Read stopped: no file was written (\"" + QString::fromStdString(target) + "\").");
  }

  void closeQuestionDuringAWrite_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("escape");  // Escape instead of the window's close button
    QTest::newRow("yes stops the write and closes") << kIdYes << false;
    QTest::newRow("no keeps both") << kIdNo << false;
    QTest::newRow("Escape, yes") << kIdYes << true;
    QTest::newRow("Escape, no") << kIdNo << true;
  }

  void closeQuestionDuringAWrite() {
    QFETCH(int, answer);
    QFETCH(bool, escape);
    Window w;
    QVERIFY(w.Start());
    const std::string rom = w.Rom("big.gb", "BIG", 0x40000, 9);
    w.form->AddFiles({QString::fromStdString(rom)});
    w.WaitIdle();
    w.Get<QCheckBox>("cbFull")->setChecked(true);  // the format, then every frame of the game
    w.dialogs->answers = {answer};
    bool closedWhileRunning = true;
    w.During([&] {
      if (w.CountOf(Command::WriteFlash) < 1000) return false;
      if (escape) {
        QTest::keyClick(w.Get("btnWrite"), Qt::Key_Escape);  // the focus may be anywhere
        closedWhileRunning = !w.form->isVisible();
      } else {
        closedWhileRunning = w.form->close() || !w.form->isVisible();
      }
      return true;
    });
    w.Get("btnWrite")->click();
    w.WaitIdle();

    const auto boxes = w.dialogs->Boxes();
    // A write stopped by the close says what it left behind.
    QCOMPARE(boxes.size(), answer == kIdYes ? size_t{2} : size_t{1});
    if (answer == kIdYes) {
      QCOMPARE(boxes[1].text, QString("The write did not finish: \"Page NO. 1 (32M)\" holds an unfinished "
                                      "write. Write again, or format the page."));
    }
    QCOMPARE(boxes[0].text, QString("Now operting, cancel it?"));
    QCOMPARE(boxes[0].caption, QString("Cartivo (Ver:0.1.0)"));
    QCOMPARE(boxes[0].buttons, MsgButtons::YesNo);
    QCOMPARE(boxes[0].icon, MsgIcon::Question);
    const size_t gameFrames = 0x40000 / 32;
    const size_t written = w.CountOf(Command::WriteFlash) - 128;  // after the quick format
    if (answer == kIdYes) {
      QVERIFY(closedWhileRunning);
      QVERIFY(!w.form->isVisible());
      QVERIFY(written < gameFrames);
    } else {
      QVERIFY(!closedWhileRunning);
      QVERIFY(w.form->isVisible());
      QCOMPARE(written, gameFrames);
      const auto chip = ReadFile(w.imagePath);
      QVERIFY(std::equal(chip.begin(), chip.begin() + 0x40000, ReadFile(rom).begin()));
    }
    QCOMPARE(w.Get("btnWrite")->text(), QString("&Write"));
  }

  // A Stop ends the write it stopped, not the listing after it nor the next write.
  void aStoppedWriteLeavesTheNextWriteFree() {
    Window w;
    QVERIFY(w.Start());
    const std::string rom = w.Rom("big.gb", "BIG", 0x40000, 9);
    w.form->AddFiles({QString::fromStdString(rom)});
    w.WaitIdle();
    w.Get<QCheckBox>("cbFull")->setChecked(true);
    const size_t wholeWrite = 128 + 0x40000 / 32;  // the quick format, then the game
    w.During([&] {
      if (w.CountOf(Command::WriteFlash) < 1000) return false;
      w.Get("btnWrite")->click();  // Stop
      return true;
    });
    w.Get("btnWrite")->click();
    w.WaitIdle();
    QVERIFY(w.CountOf(Command::WriteFlash) < wholeWrite);
    QCOMPARE(w.session().cardListFailure.kind, FailKind::None);  // the listing after it ran whole

    w.Sim()->ClearFrames();
    w.Get("btnWrite")->click();
    w.WaitIdle();
    for (const ShownDialog& box : w.dialogs->Boxes()) {
      QVERIFY2(!box.text.contains("could not be listed"), qPrintable(box.text));
    }
    QCOMPARE(w.CountOf(Command::WriteFlash), wholeWrite);
    auto* cards = w.Get<QTreeView>("lvCardRom");
    QCOMPARE(RowCount(cards), 1);
    QCOMPARE(Cell(cards, 0, 0), QString("BIG"));
    const auto chip = ReadFile(w.imagePath);
    const auto game = ReadFile(rom);
    QVERIFY(std::equal(game.begin(), game.end(), chip.begin()));
  }

  // Yes to the close question during a write: once the write has stopped the
  // window closes for good and the program ends, as main() runs it (its own event
  // loop, Qt ending the program when its last window closes).
  void closedDuringAWriteTheProgramEnds() {
    Window w;
    QVERIFY(w.Start());
    const std::string rom = w.Rom("big.gb", "BIG", 0x40000, 9);
    w.form->AddFiles({QString::fromStdString(rom)});
    w.WaitIdle();
    w.dialogs->answers = {kIdYes};
    bool closeRefused = false;
    w.During([&] {
      if (w.CountOf(Command::WriteFlash) < 1000) return false;
      closeRefused = !w.form->close();
      return true;
    });
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QSignalSpy ending(QCoreApplication::instance(), &QCoreApplication::aboutToQuit);
    // A program that lives on would never leave its loop: the test ends it then, failing.
    QTimer lastResort;
    lastResort.setSingleShot(true);
    connect(&lastResort, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    lastResort.start(30000);
    w.Get("btnWrite")->click();
    const int ended = QCoreApplication::exec();
    lastResort.stop();
    QGuiApplication::setQuitOnLastWindowClosed(false);

    QCOMPARE(ended, 0);
    QCOMPARE(ending.count(), 1);
    QVERIFY(closeRefused);  // the window waited for the write to stop ...
    QVERIFY(w.form->Idle());
    QVERIFY(!w.form->isVisible());
    QVERIFY(w.CountOf(Command::WriteFlash) < 128 + 0x40000 / 32);  // ... which it did at once
  }

  void escapeClosesAtOnceWhenIdle() {
    Window w;
    QVERIFY(w.Start());
    QTest::keyClick(w.form.get(), Qt::Key_Escape);
    QVERIFY(!w.form->isVisible());
    QVERIFY(w.dialogs->Boxes().empty());
  }

  void formatOrEraseByTheRightCtrlKey_data() {
    QTest::addColumn<quint32>("nativeKey");  // the key held at the click, 0 = none
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("boxCaption");
    QTest::addColumn<bool>("erase");
    const QString page = "\"Page NO. 2 (32M)\"?";
    QTest::newRow("no key: format") << quint32{0} << "&Format"
                                    << "Are you sure to format " + page << "Format" << false;
    QTest::newRow("left Ctrl: format") << quint32{0xFFE3} << "&Format"
                                       << "Are you sure to format " + page << "Format" << false;
    QTest::newRow("right Ctrl: erase") << quint32{0xFFE4} << "&Erase"
                                       << "Are you sure to erase " + page << "Erase" << true;
  }

  void formatOrEraseByTheRightCtrlKey() {
    QFETCH(quint32, nativeKey);
    QFETCH(QString, caption);
    QFETCH(QString, question);
    QFETCH(QString, boxCaption);
    QFETCH(bool, erase);
    Window w(0x800000, {{0x400000, MakeRom("GAME", 0x8000, 2)}});
    QVERIFY(w.Start());
    auto* pages = w.Get<QComboBox>("cbPart");
    pages->setCurrentIndex(1);
    w.form->cbPartChange();
    w.WaitIdle();
    QCOMPARE(RowCount(w.Get<QTreeView>("lvCardRom")), 1);
    w.Sim()->ClearFrames();

    if (nativeKey != 0) KeyTracker::Instance().Feed(nativeKey, 0, true);
    QCOMPARE(w.Get("btnEraseChip")->text(), caption);
    QCOMPARE(w.Get("btnEraseChip")->font().bold(), erase);
    w.dialogs->answers = {kIdNo, kIdYes};
    w.Get("btnEraseChip")->click();  // declined: nothing sent
    w.WaitIdle();
    QCOMPARE(w.Sim()->Frames().size(), size_t{0});
    w.Get("btnEraseChip")->click();
    w.WaitIdle();

    const auto boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), size_t{2});
    QCOMPARE(boxes[1].text, question);
    QCOMPARE(boxes[1].caption, boxCaption);
    if (erase) {
      const auto frames = w.FramesOf(Command::EraseBlock);
      QCOMPARE(frames.size(), size_t{32});
      QCOMPARE(frames.front().address, 0x400000u);
      QCOMPARE(frames.back().address, 0x400000u + 31 * 0x20000);
      QCOMPARE(w.CountOf(Command::WriteFlash), size_t{0});
    } else {
      const auto frames = w.FramesOf(Command::WriteFlash);
      QCOMPARE(frames.size(), size_t{128});
      QCOMPARE(frames.front().address, 0x400130u);
      QCOMPARE(frames.back().address, 0x7F8130u);
      QCOMPARE(w.CountOf(Command::EraseBlock), size_t{0});
    }
    // Either way the game is gone from the refreshed listing, and the button reads
    // "&Format" again until the next key event.
    QCOMPARE(RowCount(w.Get<QTreeView>("lvCardRom")), 0);
    QCOMPARE(w.Get("btnEraseChip")->text(), QString("&Format"));
    QVERIFY(w.Get("btnEraseChip")->isEnabled());
    QVERIFY(w.Get<QLabel>("pFindGame")->isHidden());
    if (nativeKey != 0) KeyTracker::Instance().Feed(nativeKey, 0, false);
    QCOMPARE(w.Get("btnEraseChip")->text(), QString("&Format"));
  }
};

static RegisterSuite<Operations> registered("Operations");

}  // namespace cartivo::testing

#include "operations_test.moc"
