// The "Write Check" box: shown, on unless the user turned it off, remembered; a
// write with it on reads back and names the first differing address as the
// command line does. And a write that did not finish says so.
#include <QCheckBox>
#include <QSettings>

#include "ops/flows.h"
#include "ops/read_engine.h"
#include "suites.h"
#include "ui_fixture.h"

namespace cartivo::testing {

class WriteCheckWindow : public QObject {
  Q_OBJECT

 private slots:
  void init() { QSettings("Cartivo", "Cartivo").remove(kWriteCheckSetting); }

  void boxIsShownOnByDefaultAndRemembered() {
    for (const bool turnOn : {false, true}) {
      Window w;
      QVERIFY(w.Start());
      auto* check = w.Get<QCheckBox>("cbCheck");
      QVERIFY(check->isVisibleTo(w.form.get()));
      QCOMPARE(check->text(), QString("Write Check"));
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
    QTest::newRow("on, good card") << true << "" << "";
    QTest::newRow("on, worn contact")
        << true << "0x10007" << "Verify failed: the card differs from what was written at 0x00010007.";
    QTest::newRow("off, worn contact unseen") << false << "0x10007" << "";
  }

  void writeReadsBackAndNamesTheFirstDifference() {
    QFETCH(bool, checked);
    QFETCH(QString, fault);
    QFETCH(QString, box);
    Window w;
    QVERIFY(w.Start());
    w.Get<QCheckBox>("cbCheck")->setChecked(checked);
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
    QVERIFY(!w.session().Busy);
    QCOMPARE(w.Get("btnWrite")->text(), QString("&Write"));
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
    QCOMPARE(boxes[0].text, QString::fromStdString(UnfinishedWriteText(WriteTarget::Page, "Page NO. 1 (32M)")));
    QCOMPARE(boxes[0].icon, MsgIcon::Warning);
    // Nothing of the stopped game is listed: its header was still to come.
    QCOMPARE(w.session().cardRows.size(), size_t{0});
  }
};

static RegisterSuite<WriteCheckWindow> registered("WriteCheckWindow");

}  // namespace cartivo::testing

#include "write_check_test.moc"
