// Everything the mouse reaches in the main window, from the keyboard: Delete
// and Insert on the burn list, the lists' menus from the menu keys, Enter for
// the lists' double-clicks, F5 for the title's, Ctrl+W for a panel's and
// Ctrl+I for the connection indicator's click.
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>
#include <QTimer>
#include <QTreeView>

#include "suites.h"
#include "ui/burn_part.h"
#include "ui/io_test_form.h"
#include "ui/key_tracker.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

// Builds a fresh ListWindow per test, sends synthetic keys to a list, the form or the focused
// widget, and checks what follows in the recorded dialogs, the simulated adapter's frames or the
// visible panels and menus. ListWindow::Start has to succeed first: it starts the window, makes it
// active so that keyboard focus works, and fills in the two list pointers. Which Ctrl key is down
// is state shared by the whole process in KeyTracker, so tests set it just before the key click
// and cleanup resets it.
bool Activate(Window& w) {
  QApplication::setActiveWindow(w.form.get());
  return QTest::qWaitForWindowActive(w.form.get());
}

// A started window with three files in the burn list and one game on the card.
struct ListWindow {
  ListWindow() : w(0x800000, {{0x0, MakeRom("ON CARD", 0x8000, 3)}}) {}
  // False as soon as the window fails to start, to become active or to list all three files, so
  // callers wrap it in QVERIFY. The sizes rise from 32 to 64 to 128 KiB because the burn list
  // orders by size: ALPHA is row 0, BRAVO row 1 and CHARLIE row 2.
  bool Start() {
    if (!w.Start() || !Activate(w)) return false;
    w.form->AddFiles({QString::fromStdString(w.Rom("a.gb", "ALPHA", 0x8000, 1)),
                      QString::fromStdString(w.Rom("b.gb", "BRAVO", 0x10000, 2)),
                      QString::fromStdString(w.Rom("c.gb", "CHARLIE", 0x20000, 3))});
    burn = w.Get<QTreeView>("lvROMs");
    card = w.Get<QTreeView>("lvCardRom");
    return RowCount(burn) == 3;
  }
  Window w;
  QTreeView* burn = nullptr;
  QTreeView* card = nullptr;
};

QStringList Titles(const QTreeView* list) { return Column(list, 1); }

}  // namespace

class KeyboardReach : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this after each test function and each data row, also when a QVERIFY has returned
  // early. A Ctrl key left set would otherwise change what the next test's keys do.
  void cleanup() {
    KeyTracker::Instance().Reset();
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  void deleteRemovesTheSelectedRowsAndInsertAdds() {
    ListWindow t;
    QVERIFY(t.Start());
    t.burn->setFocus();
    QTest::keyClick(t.burn, Qt::Key_Delete);  // nothing selected: nothing goes
    QCOMPARE(RowCount(t.burn), 3);
    SelectRow(t.burn, 0);
    // SelectRow adds to the selection, so rows 0 and 2 go together. With a gap between them, a
    // removal that let the indexes shift after the first row would leave the wrong file.
    SelectRow(t.burn, 2);
    QTest::keyClick(t.burn, Qt::Key_Delete);
    QCOMPARE(Titles(t.burn), QStringList{"BRAVO"});
    // BRAVO's 0x10000 bytes are half a megabit; of 32M that leaves 31.5, shown as 31M.
    QCOMPARE(t.w.Get<QGroupBox>("gbWrite")->title(), QString(" Ready to burn (Size: 32M, Free: 31M) "));

    QTest::keyClick(t.burn, Qt::Key_Insert);
    // A failed QCOMPARE returns from the test, so checking the count first keeps the index below
    // within bounds.
    QCOMPARE(t.w.dialogs->shown.size(), size_t{1});
    QCOMPARE(t.w.dialogs->shown[0].kind, QString("open"));
    QCOMPARE(t.w.dialogs->shown[0].request.filter, QString(kGamesFilter));
  }

  // Enter is the double-click: Add on a burn list without a selection, Read on a game.
  void enterOnTheListsIsTheirDoubleClick() {
    ListWindow t;
    QVERIFY(t.Start());
    t.burn->setFocus();
    // Key_Return is the main keyboard's key and Key_Enter the keypad's; the test uses both, so a
    // handler for just one of them fails.
    QTest::keyClick(t.burn, Qt::Key_Return);
    QCOMPARE(t.w.dialogs->shown.size(), size_t{1});
    QCOMPARE(t.w.dialogs->shown[0].kind, QString("open"));
    SelectRow(t.burn, 1);
    QTest::keyClick(t.burn, Qt::Key_Enter);  // with a selection, as a double-click: nothing
    QCOMPARE(t.w.dialogs->shown.size(), size_t{1});

    t.card->setFocus();
    SelectRow(t.card, 0);
    QTest::keyClick(t.card, Qt::Key_Return);
    QCOMPARE(t.w.dialogs->shown.size(), size_t{2});
    // The dialogs accumulate over the test: entry 0 is still the burn list's open dialog, entry 1
    // the card's save dialog.
    QCOMPARE(t.w.dialogs->shown[1].kind, QString("save"));
    QCOMPARE(t.w.dialogs->shown[1].request.fileName, QString("ON CARD.gb"));
  }

  // Each list's menu: the burn list's commands, and the window's from the card list.
  // Open, it is in the accessibility tree: a pop-up menu of the window, with its items.
  void theMenuKeysOpenTheListsMenus_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    // Order counts here, as the names are compared as a whole list with the menu's items from top
    // to bottom.
    const QStringList burn = {"Add", "Remove", "Remove All"};
    const QStringList card = {"Open Log Folder", "Choose DAT File...", "No DAT File", "Copy Checksums"};
    QTest::newRow("burn list, menu key") << "lvROMs"
                                         << "menu"
                                         << "PopupMenu1" << burn;
    QTest::newRow("burn list, Shift+F10") << "lvROMs"
                                          << "shift+f10"
                                          << "PopupMenu1" << burn;
    QTest::newRow("burn list, the platform's context menu event") << "lvROMs"
                                                                  << "event"
                                                                  << "PopupMenu1" << burn;
    QTest::newRow("card list, menu key") << "lvCardRom"
                                         << "menu"
                                         << "CardListMenu" << card;
    QTest::newRow("card list, Shift+F10") << "lvCardRom"
                                          << "shift+f10"
                                          << "CardListMenu" << card;
    QTest::newRow("card list, the platform's context menu event") << "lvCardRom"
                                                                  << "event"
                                                                  << "CardListMenu" << card;
  }
  void theMenuKeysOpenTheListsMenus() {
    QFETCH(QString, list);
    QFETCH(QString, how);
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    ListWindow t;
    QVERIFY(t.Start());
    QTreeView* target = list == "lvROMs" ? t.burn : t.card;
    // Row 1 shows that the menu follows the current row and not just the top of the list; the card
    // holds one game, so row 0 is all it has.
    const int row = list == "lvROMs" ? 1 : 0;
    target->setFocus();
    // The menu's place is taken from the current row, which SelectRow would leave unchanged.
    MakeCurrent(target, row);
    auto* popup = t.w.form->findChild<QMenu*>(menu);
    QVERIFY(popup != nullptr);
    // The menu exists before it is opened, so it must be hidden here for the later visibility
    // check to prove anything.
    QVERIFY(!popup->isVisible());
    if (how == "menu") QTest::keyClick(target, Qt::Key_Menu);
    if (how == "shift+f10") QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
    if (how == "event") {
      // The event's position is the list's corner, away from the row, so the position check below
      // passes only if the menu is placed by the current row.
      QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), target->mapToGlobal(QPoint(0, 0)));
      QCoreApplication::sendEvent(target, &event);
    }
    QVERIFY(popup->isVisible());
    // Under the current row.
    const QRect current = RowRect(target, row);
    // RowRect is in viewport coordinates. Mapping it through the list itself would be off by the
    // header's height.
    QCOMPARE(popup->pos(), target->viewport()->mapToGlobal(current.bottomLeft()));
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(popup);
    QCOMPARE(seen->role(), QAccessible::PopupMenu);
    QVERIFY(!seen->state().invisible);
    // Reached going down from the application: the window, then its open menu.
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    QAccessibleInterface* window = nullptr;
    // The application's children are its top-level windows, so the form is found by its object and
    // not by a fixed index.
    for (int i = 0; i < app->childCount(); ++i) {
      if (app->child(i)->object() == t.w.form.get()) window = app->child(i);
    }
    QVERIFY(window != nullptr);
    // Checks the link both ways: the window knows the menu's index, and asking for that index
    // gives back the same interface. A menu that is not among its children gives -1.
    const int index = window->indexOfChild(seen);
    QVERIFY(index >= 0);
    QCOMPARE(window->child(index), seen);
    QStringList named;
    for (int i = 0; i < seen->childCount(); ++i) {
      // A separator has a role of its own and would fail here.
      QCOMPARE(seen->child(i)->role(), QAccessible::MenuItem);
      named << seen->child(i)->text(QAccessible::Name);
    }
    QCOMPARE(named, items);
    if (list == "lvROMs") {
      QStringList keys;
      // toString gives the portable key names, whatever the system's language; Remove All has no
      // shortcut and gives an empty string.
      for (QAction* action : popup->actions()) keys << action->shortcut().toString();
      QCOMPARE(keys, (QStringList{"Ins", "Del", ""}));
    }
    popup->close();
  }

  void f5IsTheTitlesDoubleClick_data() {
    QTest::addColumn<int>("ctrl");
    QTest::addColumn<QString>("panel");
    // An empty panel name stands for no test panel at all: gbTest must then stay hidden.
    QTest::newRow("F5: identified again") << int(CtrlKey::None) << "";
    QTest::newRow("left Ctrl+F5: the flash test") << int(CtrlKey::Left) << "Test ROM";
    QTest::newRow("right Ctrl+F5: the save RAM test") << int(CtrlKey::Right) << "Test SRAM";
  }
  void f5IsTheTitlesDoubleClick() {
    QFETCH(int, ctrl);
    QFETCH(QString, panel);
    ListWindow t;
    QVERIFY(t.Start());
    // Drops the frames sent while starting, so the count below is of F5's own chip ID read.
    t.w.Sim()->ClearFrames();
    // Qt's ControlModifier does not tell left from right, so the side has to be in KeyTracker
    // before the key arrives.
    if (ctrl != int(CtrlKey::None)) KeyTracker::Instance().Set(CtrlKey(ctrl), true);
    QTest::keyClick(t.burn, Qt::Key_F5, ctrl != int(CtrlKey::None) ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(t.w.CountOf(Command::ReadChipId), size_t{1});
    auto* test = t.w.Get<QGroupBox>("gbTest");
    QCOMPARE(test->isVisible(), !panel.isEmpty());
    if (!panel.isEmpty()) QCOMPARE(test->title(), panel);
  }

  void ctrlWHidesThePanelInFront() {
    ListWindow t;
    QVERIFY(t.Start());
    t.w.form->FormKeyPress("qumvap");
    KeyTracker::Instance().Set(CtrlKey::Left, true);
    QTest::keyClick(t.w.form.get(), Qt::Key_F5, Qt::ControlModifier);  // the test panel over it
    // From here on, Ctrl+W has to work from the key event's modifier alone, without a tracked
    // side.
    KeyTracker::Instance().Reset();
    auto* advanced = t.w.Get<QWidget>("gbAdvance");
    auto* test = t.w.Get<QWidget>("gbTest");
    QVERIFY(advanced->isVisible() && test->isVisible());
    // The focused widget is asked for again at each press, since hiding a panel can move the
    // focus. The first press takes the test panel, the second the one beneath it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(advanced->isVisible());
    QVERIFY(!test->isVisible());
    QVERIFY(!t.w.Get<QWidget>("btnTestSRAM")->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!advanced->isVisible());
    QVERIFY(!t.w.Get<QWidget>("btnReadAll")->isVisible());
  }

  void rightCtrlIOpensThePortTest_data() {
    QTest::addColumn<int>("ctrl");
    QTest::addColumn<bool>("opens");
    QTest::newRow("right Ctrl+I") << int(CtrlKey::Right) << true;
    QTest::newRow("left Ctrl+I: as a click without the right Ctrl key") << int(CtrlKey::Left) << false;
  }
  void rightCtrlIOpensThePortTest() {
    QFETCH(int, ctrl);
    QFETCH(bool, opens);
    ListWindow t;
    QVERIFY(t.Start());
    bool opened = false;
    // Queued before the key click, because a modal dialog keeps keyClick from returning: the timer
    // fires inside the dialog's own event loop and rejects it. Queued afterwards, it would never
    // be reached.
    QTimer::singleShot(0, t.w.form.get(), [&] {
      if (auto* ports = qobject_cast<TIOTestForm*>(QApplication::activeModalWidget())) {
        opened = true;
        ports->reject();
      }
    });
    KeyTracker::Instance().Set(CtrlKey(ctrl), true);
    QTest::keyClick(t.burn, Qt::Key_I, Qt::ControlModifier);
    // When no dialog opened, the timer is still pending; it runs here, finds no modal form and
    // leaves `opened` false. It also must not outlive the locals it captures by reference.
    QCoreApplication::processEvents();
    QCOMPARE(opened, opens);
  }
};

// Registers during static initialization, before main walks the suites; this name is what main
// compares with its first argument.
static RegisterSuite<KeyboardReach> registered("KeyboardReach");

}  // namespace cartivo::testing

#include "keyboard_reach_test.moc"
