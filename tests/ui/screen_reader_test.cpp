// What a screen reader gets, through QAccessible: the status panels' current
// texts (whole, with the operation's details in its description, however
// narrow the panel), the bar's value, the main window as a window, controls
// under a panel gone from view, boxes named by their titles, a verdict label
// named apart from its group, and the port test window's pins by name and
// value, never "checked". (The offscreen platform runs no accessibility
// bridge, so the events themselves are not seen here; the texts they carry are.)
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTimer>
#include <filesystem>

#include "suites.h"
#include "ui/io_test_form.h"
#include "ui/key_tracker.h"
#include "ui/status_label.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
QString Name(QObject* object) { return Accessible(object)->text(QAccessible::Name); }

}  // namespace

class ScreenReaderView : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { KeyTracker::Instance().Reset(); }

  void theMainWindowIsAWindowNamedByItsCaption() {
    Window w;
    QVERIFY(w.Start());
    QAccessibleInterface* window = Accessible(w.form.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QString("Cartivo (Ver:0.1.0)"));
    QVERIFY(window->childCount() > 0);  // its controls are still reached through it
  }

  // The status panels are named by what they say, at every change.
  void statusPanelsSayTheirCurrentText() {
    Window w(0x800000, {}, {"/alltest"});
    QVERIFY(w.Start());
    auto* device = w.Get<QLabel>("StatusBarPanel0");
    auto* operation = w.Get<QLabel>("StatusBarPanel1");
    QCOMPARE(Name(device), QString("Device Connected"));
    QCOMPARE(Accessible(device)->text(QAccessible::Description), QString("Device state"));
    QCOMPARE(Accessible(operation)->text(QAccessible::Description), QString("Operation"));

    // At each step of a blank check, what the panel shows and what it is named.
    QStringList shown, heard;
    w.During([&] {
      if (!operation->text().isEmpty() && (shown.isEmpty() || shown.back() != operation->text())) {
        shown << operation->text();
        heard << Name(operation);
      }
      return w.form->Idle() && !shown.isEmpty();
    });
    w.Get("btnBlankCheck")->click();
    w.WaitIdle();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(heard, shown);
    QVERIFY(!operation->text().isEmpty());  // the blank check's result stays
    QCOMPARE(Name(operation), operation->text());

    std::filesystem::remove(w.imagePath);  // unplugged
    w.form->DeviceChange();
    w.WaitIdle();
    QCOMPARE(Name(device), QString("Device Disconnected"));
  }

  void theVerdictIsNamedApartFromItsGroup() {
    Window w(0x800000, {}, {"/rom"});
    QVERIFY(w.Start());
    auto* group = w.Get<QWidget>("gbTest");
    auto* verdict = w.Get<QLabel>("labCheckSRAM");
    QCOMPARE(Name(group), QString("Test ROM"));
    QVERIFY(Name(verdict) != Name(group));
    QCOMPARE(Name(verdict), QString("No test result"));
    w.Get<QLineEdit>("edTestSRAM")->setText(QString::fromStdString(w.Rom("t.gb", "TEST", 0x8000, 4)));
    w.Get("btnTestSRAM")->click();
    w.WaitIdle();
    QCOMPARE(verdict->text(), QString("OK"));
    QCOMPARE(Name(verdict), QString("OK"));
  }

  // A status longer than its panel ends in "..." inside the window, never cut at
  // its edge; the whole of it is the panel's name, its tool tip, and after what
  // the panel is for, its description. A short one needs no tool tip.
  void aLongStatusEndsInsideTheWindowAndIsHeardWhole() {
    Window w;
    QVERIFY(w.Start());
    auto* panel = w.Get<StatusLabel>("StatusBarPanel1");
    const QString whole = "The save RAM it replaced is in \"" + QString::fromStdString(w.dir / "saves") +
                          "/POCKET MONSTERS GOLD-20261215-114012.sav\".";
    // Where the cut falls depends on the text's length (the save folder's path
    // here): every length must end inside the panel, not a pixel past it.
    for (int more = 0; more < 40; ++more) {
      const QString longer = QString(more, 'i') + whole;
      w.form->Host().SetStatus(kPanelOperation, longer.toStdString());
      QVERIFY2(panel->ShownText().endsWith(QChar(0x2026)), qPrintable(panel->ShownText()));
      QVERIFY2(panel->fontMetrics().horizontalAdvance(panel->ShownText()) <= panel->contentsRect().width(),
               qPrintable(QString("%1 more").arg(more)));
    }
    // And whatever letters stand where it is cut (a folder's name is anybody's):
    // a text that fits as the cut measures it may come out a pixel wider drawn on
    // its own, about one text in a thousand. The same texts every run.
    const QString letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-\" ";
    QRandomGenerator texts(20270104);
    for (int n = 0; n < 3000; ++n) {
      QString text;
      for (int i = 0; i < 120; ++i) text += letters[texts.bounded(static_cast<int>(letters.size()))];
      w.form->Host().SetStatus(kPanelOperation, text.toStdString());
      const QString shown = panel->ShownText();
      QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
      QVERIFY2(panel->fontMetrics().horizontalAdvance(shown) <= panel->contentsRect().width(),
               qPrintable(shown));
    }
    w.form->Host().SetStatus(kPanelOperation, whole.toStdString());
    QCOMPARE(panel->text(), whole);
    QVERIFY(panel->mapTo(w.form.get(), QPoint(panel->width(), 0)).x() <= w.form->width());
    QCOMPARE(panel->toolTip(), whole);
    QCOMPARE(Name(panel), whole);
    QCOMPARE(Accessible(panel)->text(QAccessible::Description), "Operation: " + whole);

    w.form->Host().SetStatus(kPanelOperation, "Format complete.");
    QCOMPARE(panel->ShownText(), QString("Format complete."));
    QCOMPARE(panel->toolTip(), QString());
    QCOMPARE(Accessible(panel)->text(QAccessible::Description), QString("Operation: Format complete."));

    // The bar's value, as a reader asks for it.
    w.form->Host().SetProgress(40);
    QCOMPARE(Accessible(w.Get<QWidget>("ProgressBar"))->valueInterface()->currentValue().toInt(), 40);
  }

  // A control under a shown panel is gone for a reader (not showing, not
  // focusable) and comes back with the panel's going; the
  // boxes are named by the titles they show.
  void coveredControlsAreNotShownToAReader() {
    Window w(0x800000, {{0x0, MakeRom("ON CARD", 0x8000, 3)}});
    QVERIFY(w.Start());
    const char* const under[] = {"btnEraseChip", "lvROMs", "cbPart", "gbWrite", "Label2", "btnWrite"};
    for (const char* name : under) {
      const QAccessible::State state = Accessible(w.Get<QWidget>(name))->state();
      QVERIFY2(!state.invisible, name);
    }
    QVERIFY(Accessible(w.Get<QWidget>("btnEraseChip"))->state().focusable);
    w.form->FormKeyPress("qumvap");
    for (const char* name : under) {
      const QAccessible::State state = Accessible(w.Get<QWidget>(name))->state();
      QVERIFY2(state.invisible && !state.focusable, name);
    }
    // What stays in view is still there: the panel's own controls, the bar, the status.
    for (const char* name : {"btnAllFormat", "Edit1", "btnReadAll", "ProgressBar", "StatusBarPanel1"}) {
      QVERIFY2(!Accessible(w.Get<QWidget>(name))->state().invisible, name);
    }
    QVERIFY(Accessible(w.Get<QWidget>("btnAllFormat"))->state().focusable);
    QCOMPARE(Name(w.Get<QWidget>("btnEraseChip")), QString("Format"));  // still named while covered
    QCOMPARE(Name(w.Get<QWidget>("gbAdvance")), QString("Advance Read/Write"));

    w.form->gbAdvanceDblClick();
    for (const char* name : under) QVERIFY2(!Accessible(w.Get<QWidget>(name))->state().invisible, name);
    QVERIFY(Accessible(w.Get<QWidget>("btnEraseChip"))->state().focusable);
    QCOMPARE(Accessible(w.Get<QWidget>("btnEraseChip"))->role(), QAccessible::Button);

    // The test panel: its boxes by their titles.
    w.form->AALabel1DblClick();  // no Ctrl key: only an identification
    KeyTracker::Instance().Set(CtrlKey::Left, true);
    w.form->AALabel1DblClick();
    KeyTracker::Instance().Reset();
    QCOMPARE(Name(w.Get<QWidget>("gbTest")), QString("Test ROM"));
    QCOMPARE(Name(w.Get<QWidget>("GroupBox1")), QString("Advanced"));
    QVERIFY(Accessible(w.Get<QWidget>("gbWrite"))->state().invisible);
    QCOMPARE(Name(w.Get<QWidget>("gbWrite")), QString("Ready to burn (Size: 32M, Free: 32M)"));
  }

  // The simulated controller starts at zero: every pin shows "0", drawn down.
  void pinsShowingZeroAreNotChecked() {
    Window w;
    QVERIFY(w.Start());
    bool opened = false;
    QTimer::singleShot(0, w.form.get(), [&] {
      auto* form = qobject_cast<TIOTestForm*>(QApplication::activeModalWidget());
      if (form == nullptr) return;
      opened = true;
      for (const char* name : {"P07", "P13", "P20", "P35"}) {
        auto* pin = form->findChild<QPushButton*>(name);
        QCOMPARE(pin->text(), QString("0"));
        QAccessibleInterface* seen = Accessible(pin);
        QVERIFY2(!seen->state().checkable && !seen->state().checked, name);
        QCOMPARE(seen->role(), QAccessible::Button);
        const QString pinName = QString("P%1.%2").arg(name[1]).arg(name[2]);
        QCOMPARE(seen->text(QAccessible::Name), pinName + " value: 0");
      }
      form->findChild<QPushButton*>("P13")->click();  // the adapter keeps the 1: it is read back
      QCOMPARE(Name(form->findChild<QPushButton*>("P13")), QString("P1.3 value: 1"));
      QCOMPARE(Name(form->findChild<QPushButton*>("P07IO")), QString("P0.7 direction: output"));
      QCOMPARE(Name(form->findChild<QPushButton*>("P2IO")), QString("P2 all directions: output"));
      form->reject();
    });
    KeyTracker::Instance().Set(CtrlKey::Right, true);
    QTest::mouseClick(w.Get<QLabel>("imgConnect"), Qt::LeftButton);
    QVERIFY(opened);
  }
};

static RegisterSuite<ScreenReaderView> registered("ScreenReaderView");

}  // namespace cartivo::testing

#include "screen_reader_test.moc"
