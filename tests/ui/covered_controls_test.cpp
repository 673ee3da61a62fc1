// A hidden panel shown over the window takes the controls it covers out of
// the keyboard's reach: Tab walks only what can be seen, Space and the
// mnemonics never press a covered button, and everything comes back when the
// panel goes. The covered controls keep their enabled state.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>

#include "suites.h"
#include "ui/key_tracker.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

// The controls the main panel and its action buttons put in the focus chain when enabled.
const char* const kMainControls[] = {"cbPart",    "lvROMs",   "btnAdd",       "BitBtn3",
                                     "BitBtn4",   "btnWrite", "btnWriteSRAM", "cbColor",
                                     "lvCardRom", "btnRead",  "btnReadSRAM",  "btnEraseChip"};

bool Activate(Window& w) {
  QApplication::setActiveWindow(w.form.get());
  return QTest::qWaitForWindowActive(w.form.get());
}

// Where Tab takes the focus, for two rounds of the window.
QStringList TabWalk(int presses = 40) {
  QStringList seen;
  for (int i = 0; i < presses; ++i) {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) break;
    QTest::keyClick(focused, Qt::Key_Tab);
    if (QApplication::focusWidget() != nullptr) seen << QApplication::focusWidget()->objectName();
  }
  seen.removeDuplicates();
  return seen;
}

void HidePanel(Window& w, const char* name) {
  auto* panel = w.Get<QGroupBox>(name);
  QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(panel->width() - 5, panel->height() - 5));
}

void ShowPanels(Window& w, const QString& panels) {
  for (const QString& panel : panels.split(' ')) {
    if (panel == "advanced") w.form->FormKeyPress("qumvap");
    if (panel == "test") {
      KeyTracker::Instance().Set(CtrlKey::Left, true);
      QTest::mouseDClick(w.Get<QWidget>("AALabel1"), Qt::LeftButton);
      KeyTracker::Instance().Reset();
    }
  }
}

}  // namespace

class CoveredControls : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { KeyTracker::Instance().Reset(); }

  void tabWalksOnlyWhatCanBeSeen_data() {
    QTest::addColumn<QString>("panels");  // in the order they are shown; the last is on top
    QTest::addColumn<QStringList>("reachable");
    const QStringList advanced = {"cbSize",       "Edit1",         "btnReadB",   "edWriteAll", "btnWriteAllB",
                                  "btnAllFormat", "btnBlankCheck", "btnReadAll", "btnWriteAll"};
    const QStringList test = {"edTestSRAM",       "BitBtn1", "btnTestWrite", "btnTestFormat",
                              "btnAdvTestFormat", "BitBtn2", "btnTestSRAM"};
    QTest::newRow("advanced panel") << "advanced" << advanced;
    QTest::newRow("test panel") << "test" << test;
    QTest::newRow("test panel over the advanced one") << "advanced test" << test;
    QTest::newRow("advanced panel over the test one") << "test advanced" << advanced;
  }
  void tabWalksOnlyWhatCanBeSeen() {
    QFETCH(QString, panels);
    QFETCH(QStringList, reachable);
    Window w(0x800000, {{0x0, MakeRom("ON CARD", 0x8000, 3)}});
    QVERIFY(w.Start());
    QVERIFY(Activate(w));
    w.Get<QWidget>("btnEraseChip")->setFocus();
    ShowPanels(w, panels);
    QStringList seen = TabWalk();
    seen.sort();
    reachable.sort();
    QCOMPARE(seen, reachable);
    // What is covered keeps the state the window gave it.
    QVERIFY(w.Get<QWidget>("btnEraseChip")->isEnabled());
    QVERIFY(w.Get<QWidget>("lvROMs")->isEnabled());
  }

  void spaceAndMnemonicsNeverPressACoveredButton() {
    Window w(0x800000, {{0x0, MakeRom("ON CARD", 0x8000, 3)}});
    QVERIFY(w.Start());
    QVERIFY(Activate(w));
    w.Get<QWidget>("btnEraseChip")->setFocus();  // the page's Format has the focus...
    ShowPanels(w, "advanced");                   // ...when the panel comes over it
    QVERIFY(QApplication::focusWidget() != w.Get<QWidget>("btnEraseChip"));
    QVERIFY(w.Get<QGroupBox>("gbAdvance")->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(w.dialogs->Boxes().empty());
    w.Get<QComboBox>("cbSize")->hidePopup();  // Space opened the size list, the first control
    QVERIFY(Activate(w));
    w.Get<QWidget>("Edit1")->setFocus();

    // Alt+F is the visible Format's, whole chip; the page's stays silent.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(w.dialogs->Boxes().size(), size_t{1});  // a mnemonic clicks a moment later
    QCOMPARE(w.dialogs->Boxes()[0].text, QString("Are you sure to format chip?"));
    // Alt+A belongs to "&Add" alone, under the panel: nothing opens.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    QTest::qWait(300);
    QCOMPARE(w.dialogs->shown.size(), size_t{1});

    // The panel gone, all of it is back: Tab reaches the main panel, Alt+F is the page's.
    QVERIFY(Activate(w));
    HidePanel(w, "gbAdvance");
    QVERIFY(!w.Get<QWidget>("gbAdvance")->isVisible());
    QTRY_VERIFY(QApplication::focusWidget() != nullptr);
    QStringList seen = TabWalk();
    for (const char* name : kMainControls) {
      if (w.Get<QWidget>(name)->isEnabled()) QVERIFY2(seen.contains(name), name);
    }
    w.dialogs->shown.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(w.dialogs->Boxes().size(), size_t{1});
    QCOMPARE(w.dialogs->Boxes()[0].text, QString("Are you sure to format \"Page NO. 1 (32M)\"?"));
  }
};

static RegisterSuite<CoveredControls> registered("CoveredControls");

}  // namespace cartivo::testing

#include "covered_controls_test.moc"
