// After an operation the keyboard is where the user left it: on the control
// that started it, or, when that control cannot take it now, on the games list
// (the card's, else the burn list).
#include <QApplication>
#include <QTreeView>

#include "suites.h"
#include "ui_fixture.h"

namespace cartivo::testing {

class FocusReturn : public QObject {
  Q_OBJECT

 private slots:
  void theFocusGoesBackToWhatStartedTheOperation_data() {
    QTest::addColumn<QString>("starter");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("unplugAfter");  // frames the adapter takes before it is gone; -1: it stays
    QTest::addColumn<QString>("after");
    QTest::newRow("Write, by Space") << "btnWrite" << int(Qt::Key_Space) << -1 << "btnWrite";
    QTest::newRow("Format, which has no Stop")
        << "btnEraseChip" << int(Qt::Key_Space) << -1 << "btnEraseChip";
    QTest::newRow("Read SRAM") << "btnReadSRAM" << int(Qt::Key_Space) << -1 << "btnReadSRAM";
    QTest::newRow("Enter on a game of the card") << "lvCardRom" << int(Qt::Key_Return) << -1 << "lvCardRom";
    // Without an adapter the window is locked: it keeps the focus itself.
    QTest::newRow("the adapter gone meanwhile: the window")
        << "btnReadSRAM" << int(Qt::Key_Space) << 3 << "TMainForm";
  }
  void theFocusGoesBackToWhatStartedTheOperation() {
    QFETCH(QString, starter);
    QFETCH(int, key);
    QFETCH(int, unplugAfter);
    QFETCH(QString, after);
    Window w(0x800000, {{0x0, MakeRom("ON CARD", 0x8000, 3)}});
    QVERIFY(w.Start());
    QApplication::setActiveWindow(w.form.get());
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.form->AddFiles({QString::fromStdString(w.Rom("a.gb", "ALPHA", 0x8000, 1))});
    SelectRow(w.Get<QTreeView>("lvCardRom"), 0);
    w.dialogs->files = {Files({w.dir / "out.bin"})};
    w.dialogs->answers = {kIdYes};
    auto* first = w.Get<QWidget>(starter.toLatin1().constData());
    first->setFocus();
    QCOMPARE(QApplication::focusWidget(), first);
    w.Sim()->ClearFrames();
    w.Sim()->Faults().unplugAfterFrames = unplugAfter;
    QTest::keyClick(first, Qt::Key(key));
    w.WaitIdle();
    QVERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->objectName(), after);
    if (unplugAfter >= 0) QVERIFY(!first->isEnabled());
  }
};

static RegisterSuite<FocusReturn> registered("FocusReturn");

}  // namespace cartivo::testing

#include "focus_return_test.moc"
