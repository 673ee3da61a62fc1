// The port test window: opened with the right Ctrl key only, the frames of a
// pin click, the fields through HexTextToValue, Auto read and Escape.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <functional>

#include "common/port_frames.h"
#include "suites.h"
#include "ui/io_test_form.h"
#include "ui/key_tracker.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

// Clicks the connection indicator and runs `inside` while the window is open;
// false when no port test window opened.
bool WithPortWindow(Window& w, bool rightCtrl, const std::function<void(TIOTestForm&)>& inside) {
  bool opened = false;
  // A zero timer fires at the next turn of any event loop, including that of a modal window, which
  // can hold the click below until it is closed. It therefore has to be queued before the click.
  QTimer::singleShot(0, w.form.get(), [&] {
    auto* form = qobject_cast<TIOTestForm*>(QApplication::activeModalWidget());
    if (form == nullptr) return;
    opened = true;
    inside(*form);
    QTest::keyClick(form, Qt::Key_Escape);
  });
  KeyTracker::Instance().Set(CtrlKey::Right, rightCtrl);
  QTest::mouseClick(w.Get<QLabel>("imgConnect"), Qt::LeftButton);
  KeyTracker::Instance().Reset();
  // When no window opened, this gives the timer its turn. Left pending, it would fire after the
  // return and write to locals that are gone.
  QCoreApplication::processEvents();
  return opened;
}

// Gives null for an unknown name or another widget type, and the callers use the result unchecked.
template <typename W = QPushButton>
W* Child(TIOTestForm& form, const char* name) {
  return form.findChild<W*>(QString::fromLatin1(name));
}

}  // namespace

// The lambdas copy what they see into locals and the checks follow once the window is closed,
// because a failed QCOMPARE inside a lambda leaves only the lambda and not the test.
class IoTestWindow : public QObject {
  Q_OBJECT

 private slots:
  // The tracker is shared by the whole process, so a key left down by a failed test would still
  // count in the next one.
  void cleanup() { KeyTracker::Instance().Reset(); }

  void opensOnlyWithTheRightCtrlKeyAndReadsAtOnce() {
    Window w;
    QVERIFY(w.Start());
    w.Sim()->ClearFrames();
    QVERIFY(!WithPortWindow(w, false, [](TIOTestForm&) {}));
    QVERIFY(w.Sim()->Frames().empty());
    QString title;
    bool modal = false;
    QVERIFY(WithPortWindow(w, true, [&](TIOTestForm& form) {
      title = form.windowTitle();
      modal = form.isModal();
    }));
    QCOMPARE(title, QString("IO Test"));
    QVERIFY(modal);
    QCOMPARE(w.CountOf(Command::ReadPorts), size_t{1});
    QVERIFY(w.form->findChild<TIOTestForm*>() == nullptr);  // gone once closed
  }

  void onePinClickWritesAndReadsTwice() {
    Window w;
    QVERIFY(w.Start());
    std::vector<Command> commands;
    PortRegisters sent{};
    QString field, caption;
    QVERIFY(WithPortWindow(w, true, [&](TIOTestForm& form) {
      w.Sim()->ClearFrames();
      Child(form, "P13")->click();
      for (const auto& f : w.Sim()->Frames()) commands.push_back(f.command);
      // The write is the first frame after the clearing. P13 is bit 3 of P1, 1 << 3 = 0x08,
      // expected in register 5.
      sent = SentRegisters(w.Sim()->Frames().at(0));
      field = Child<QLineEdit>(form, "edP1")->text();
      caption = Child(form, "P13")->text();
    }));
    QCOMPARE(commands, (std::vector<Command>{Command::WritePorts, Command::ReadPorts, Command::ReadPorts}));
    // The simulated controller starts at zero; P3's two missing pins go out as 1.
    QCOMPARE(sent, (PortRegisters{0x00, 0x00, 0x00, 0xC0, 0x00, 0x08, 0x00, 0xC0}));
    QCOMPARE(field, QString("08"));
    QCOMPARE(caption, QString("1"));
  }

  void fieldsGoOutThroughHexTextToValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("ff") << "ff" << 0xFF;
    QTest::newRow("F and h") << "Fh" << 0x0F;
    QTest::newRow("H alone") << "H" << 0x00;
    QTest::newRow("empty") << "" << 0x00;
    // The code of G is 0x47, and 0x47 - 0x30 = 0x17. H by the same sum would give 0x18, so the
    // 0x00 above shows it is taken as a suffix.
    QTest::newRow("G counts its code minus 0") << "G" << 0x17;
  }
  void fieldsGoOutThroughHexTextToValue() {
    QFETCH(QString, text);
    QFETCH(int, value);
    Window w;
    QVERIFY(w.Start());
    PortRegisters sent{};
    QVERIFY(WithPortWindow(w, true, [&](TIOTestForm& form) {
      w.Sim()->ClearFrames();
      Child<QLineEdit>(form, "edP0")->setText(text);
      Child(form, "btnWrite")->click();
      sent = SentRegisters(w.FramesOf(Command::WritePorts).at(0));
    }));
    QCOMPARE(int(sent[4]), value);
  }

  void autoReadIntervalOfZeroReadsNothing() {
    Window w;
    QVERIFY(w.Start());
    bool activeAtZero = true, activeAtTen = false;
    // The three start values are the opposite of what is expected, so the checks fail if the
    // lambda never ran.
    size_t readsAtZero = 99;
    QVERIFY(WithPortWindow(w, true, [&](TIOTestForm& form) {
      // A QTimer started with interval 0 fires at every turn of the event loop, so zero has to
      // leave it stopped.
      Child<QSpinBox>(form, "seAuto")->setValue(0);
      Child<QCheckBox>(form, "cbAuto")->click();
      activeAtZero = form.Timer()->isActive();
      w.Sim()->ClearFrames();
      QTest::qWait(50);
      readsAtZero = w.CountOf(Command::ReadPorts);
      Child<QSpinBox>(form, "seAuto")->setValue(10);
      Child(form, "btnRead")->click();  // a Read restarts the timer with the new interval
      activeAtTen = form.Timer()->isActive() && form.Timer()->interval() == 10;
      // The count still runs from the clearing above and includes the reads of the click itself.
      // QTRY_VERIFY keeps the event loop turning while it waits, which lets the timer fire.
      QTRY_VERIFY(w.CountOf(Command::ReadPorts) >= 3);
    }));
    QVERIFY(!activeAtZero);
    QCOMPARE(readsAtZero, size_t{0});
    QVERIFY(activeAtTen);
  }
};

static RegisterSuite<IoTestWindow> registerIoTestWindow("IoTestWindow");

}  // namespace cartivo::testing

#include "io_test_window_test.moc"
