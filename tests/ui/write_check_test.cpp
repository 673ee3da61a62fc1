// The "Write Check" box: shown, on unless the user turned it off, remembered; a
// write with it on reads back and names the first differing address as the
// command line does. And a write that did not finish says so.
#include <QCheckBox>
#include <QLabel>
#include <QSettings>

#include "ops/flows.h"
#include "ops/read_engine.h"
#include "suites.h"
#include "ui_fixture.h"

namespace cartivo::testing {

class WriteCheckWindow : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QSettings("Cartivo", "Cartivo").remove(kWriteCheckSetting);
    QSettings("Cartivo", "Cartivo").remove(kFullWriteSetting);
  }

  void boxIsShownOnByDefaultAndRemembered() {
    for (const bool turnOn : {false, true}) {
      Window w;
      QVERIFY(w.Start());
      auto* check = w.Get<QCheckBox>("cbCheck");
      QVERIFY(check->isVisibleTo(w.form.get()));
      QCOMPARE(check->text(), QString("Write &Check"));
      QCOMPARE(check->isChecked(), !turnOn);  // on at first; off as it was left the first time
      check->setChecked(turnOn);
      Window next;
      QVERIFY(next.Start());
      QCOMPARE(next.Get<QCheckBox>("cbCheck")->isChecked(), turnOn);
    }
  }

  void writeReadsBackAndNamesTheFirstDifference_data() {
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("fault");  // a flash address that reads back wrong, "" for none
    QTest::addColumn<QString>("box");
    QTest::newRow("on, good card") << true << ""
                                   << "";
    QTest::newRow("on, worn contact")
        << true << "0x10007"
        << "Verify failed: the card differs from what was written at 0x00010007.";
    QTest::newRow("off, worn contact unseen") << false << "0x10007"
                                              << "";
  }

  void writeReadsBackAndNamesTheFirstDifference() {
    QFETCH(bool, checked);
    QFETCH(QString, fault);
    QFETCH(QString, box);
    Window w;
    QVERIFY(w.Start());
    w.Get<QCheckBox>("cbCheck")->setChecked(checked);
    // Only the read-back reads in blocks here: no read of the card before the write.
    w.Get<QCheckBox>("cbFull")->setChecked(true);
    w.form->AddFiles({QString::fromStdString(w.Rom("a.gb", "ALPHA", 0x8000, 1)),
                      QString::fromStdString(w.Rom("b.gb", "BRAVO", 0x10000, 2))});
    if (!fault.isEmpty()) w.Sim()->Faults().wrongByteAddress = fault.toUInt(nullptr, 16);
    w.Sim()->ClearFrames();
    w.Get("btnWrite")->click();
    w.WaitIdle();

    // The read-back reads the whole image (0x20000 bytes) in blocks; the listing reads headers only.
    size_t readBack = 0;
    for (const auto& f : w.FramesOf(Command::ReadFlash)) readBack += f.length == kReadBlockSize;
    QCOMPARE(readBack, checked ? size_t{(fault.isEmpty() ? 0x20000u : 0x10000u + 0x1000u) / kReadBlockSize}
                               : size_t{0});
    const auto boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), box.isEmpty() ? size_t{0} : size_t{1});
    if (!box.isEmpty()) {
      QCOMPARE(boxes[0].text, box);
      QCOMPARE(boxes[0].caption, QString("Write"));
      QCOMPARE(boxes[0].icon, MsgIcon::Error);
    }
    QCOMPARE(w.Get("btnWrite")->text(), QString("&Write"));
  }

  // "Full Write": off at first and remembered. Off, writing the page again with a
  // game added touches only the new game's block and says which games stayed;
  // on, the page is formatted and written whole.
  void fullWriteIsTakenWhenSetAndOnlyTheDifferenceOtherwise_data() {
    QTest::addColumn<bool>("full");
    QTest::newRow("Full Write off") << false;
    QTest::newRow("Full Write on") << true;
  }

  void fullWriteIsTakenWhenSetAndOnlyTheDifferenceOtherwise() {
    QFETCH(bool, full);
    {
      Window first;
      QVERIFY(first.Start());
      auto* box = first.Get<QCheckBox>("cbFull");
      QVERIFY(box->isVisibleTo(first.form.get()));
      QCOMPARE(box->text(), QString("F&ull Write"));
      QVERIFY(!box->isChecked());
      box->setChecked(full);
    }
    Window w;
    QVERIFY(w.Start());
    QCOMPARE(w.Get<QCheckBox>("cbFull")->isChecked(), full);
    w.form->AddFiles({QString::fromStdString(w.Rom("a.gb", "ALPHA", 0x8000, 1)),
                      QString::fromStdString(w.Rom("c.gb", "CHARLIE", 0x10000, 3))});
    w.Get("btnWrite")->click();
    w.WaitIdle();
    QCOMPARE(w.session().cardRows.size(), size_t{2});

    w.form->AddFiles({QString::fromStdString(w.Rom("b.gb", "BRAVO", 0x8000, 2))});
    w.dialogs->answers.push_back(kIdYes);  // overwrite the page's games
    w.Sim()->ClearFrames();
    w.Get("btnWrite")->click();
    w.WaitIdle();
    const auto writes = w.FramesOf(Command::WriteFlash);
    QVERIFY(!writes.empty());
    const QString tip = w.Get<QLabel>("StatusBarPanel1")->toolTip();
    if (full) {
      // The format over the page's 128 slots, then the image from the menu on.
      QVERIFY(writes.size() > 128);
      for (size_t i = 0; i < 128; ++i) QCOMPARE(writes[i].address, uint32_t(i * 0x8000 + 0x130));
      QCOMPARE(writes[128].address, 0u);
      QVERIFY(tip.isEmpty());
    } else {
      // ALPHA and CHARLIE are left alone; BRAVO goes to the free block behind them.
      for (const auto& f : writes) {
        QVERIFY2(f.address >= 0x20000 && f.address < 0x40000, qPrintable(QString::number(f.address, 16)));
      }
      QCOMPARE(tip, QString("Kept in place: ALPHA, CHARLIE\nPlaced: BRAVO"));
    }
    QCOMPARE(w.session().cardRows.size(), size_t{3});
  }

  void stoppedWriteSaysThePageHoldsAnUnfinishedWrite() {
    Window w;
    QVERIFY(w.Start());
    w.form->AddFiles({QString::fromStdString(w.Rom("big.gb", "BIG", 0x40000, 9))});
    w.WaitIdle();
    w.During([&] {
      if (w.CountOf(Command::WriteFlash) < 1000) return false;
      w.Get("btnWrite")->click();  // Stop
      w.WaitIdle();
      return true;
    });
    w.Get("btnWrite")->click();
    w.WaitIdle();
    const auto boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), size_t{1});
    QCOMPARE(boxes[0].text,
             QString::fromStdString(UnfinishedWriteText(WriteTarget::Page, "Page NO. 1 (32M)")));
    QCOMPARE(boxes[0].icon, MsgIcon::Warning);
    // Nothing of the stopped game is listed: its header was still to come.
    QCOMPARE(w.session().cardRows.size(), size_t{0});
  }
};

static RegisterSuite<WriteCheckWindow> registered("WriteCheckWindow");

}  // namespace cartivo::testing

#include "write_check_test.moc"
