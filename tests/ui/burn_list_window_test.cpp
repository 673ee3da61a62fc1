// The burn list in the window: the Add dialog, dropped files, Remove, and the
// chip identification that every change of the list runs.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>

#include "suites.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

// Changes the burn list by dialog, drop, button and menu, then compares the rows, the commands
// that reached the simulated adapter and the dialogs that were asked for. Drop plays a drag by
// sending the window its two events, and Rows boils the list down to strings that compare in one
// go. Tests that count commands clear the recorded frames just before the action, so the count
// belongs to that action alone. File choices are queued in the dialogs object before the click
// that uses them, and an Add with nothing queued acts as a cancelled one.
void Drop(QWidget* target, const QList<QUrl>& urls) {
  // Can live on the stack because sendEvent delivers both events before it returns.
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  // QVERIFY returns from this helper only: a refused drag records the failure and skips the drop,
  // but the calling test carries on.
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

// Joins title and size, the size counted in bits: a file of 0x8000 bytes is 32 KiB, so it reads
// "ALPHA/256K". The path in column 0 is left out.
QStringList Rows(const QTreeView* list) {
  QStringList rows;
  for (int i = 0; i < RowCount(list); ++i) {
    rows << Cell(list, i, 1) + "/" + Cell(list, i, 2);
  }
  return rows;
}

}  // namespace

class BurnListWindow : public QObject {
  Q_OBJECT

 private slots:
  void everyChangeIdentifiesTheChip_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("add") << "add";
    QTest::newRow("drop") << "drop";
    QTest::newRow("select") << "select";
    QTest::newRow("remove the selected") << "remove";
    QTest::newRow("remove all with a selection") << "removeall";
  }

  void everyChangeIdentifiesTheChip() {
    QFETCH(QString, change);
    Window w;
    QVERIFY(w.Start());
    const QString a = QString::fromStdString(w.Rom("a.gb", "ALPHA", 0x8000, 1));
    const QString b = QString::fromStdString(w.Rom("b.gb", "BETA", 0x10000, 2));
    auto* list = w.Get<QTreeView>("lvROMs");
    // Add and drop start from an empty list; the other rows need both files in place and BETA, at
    // row 1, selected.
    if (change != "add" && change != "drop") {
      w.form->AddFiles({a, b});
      w.WaitIdle();
      SelectRow(list, 1, change != "select");
    }
    // Filling the list and selecting a row may themselves have identified the chip, so those
    // frames must not be counted.
    w.Sim()->ClearFrames();
    if (change == "add") {
      w.dialogs->files = {Files({a.toStdString()})};
      w.Get("btnAdd")->click();
      w.WaitIdle();
    } else if (change == "drop") {
      // No WaitIdle follows, so the identification has to be done by the time Drop returns.
      Drop(w.form.get(), {QUrl::fromLocalFile(a)});
    } else if (change == "select") {
      SelectRow(list, 0);
    } else if (change == "remove") {
      w.Get("BitBtn3")->click();
      w.WaitIdle();
      // The smaller file sorts first, so row 1 was BETA and ALPHA is what remains.
      QCOMPARE(Rows(list), QStringList({"ALPHA/256K"}));
    } else {
      w.Get("BitBtn4")->click();
      w.WaitIdle();
      QCOMPARE(RowCount(list), 0);
    }
    // Exactly one: a change that identifies twice, say once for the lost selection and once for
    // the removal, fails as well.
    QCOMPARE(w.CountOf(Command::ReadChipId), size_t{1});
    QCOMPARE(w.Status(0), QString("Device Connected"));
  }

  void addKeepsTheListSortedAndSendsSetPageEvenWhenCancelled() {
    Window w;
    QVERIFY(w.Start());
    w.form->findChild<QComboBox*>("cbPart")->setCurrentIndex(1);
    // The handler is called outright, so the test does not depend on which signal a change of
    // index made from code sends.
    w.form->cbPartChange();
    w.WaitIdle();
    const std::string big = w.Rom("big.gb", "BIG", 0x100000, 1);
    const std::string small = w.Rom("small.gb", "SMALL", 0x8000, 2);
    const std::string mid = w.Rom("mid.gbc", "MID", 0x40000, 3);
    // Given out of order on purpose; the rows below must come out by size, 256K, 2M, 8M.
    w.dialogs->files = {Files({big, small, mid})};
    w.Sim()->ClearFrames();
    w.Get("btnAdd")->click();
    w.WaitIdle();
    QCOMPARE(w.dialogs->shown.back().kind, QString("open"));
    QCOMPARE(w.dialogs->shown.back().request.filter,
             QString("GB Game Files (*.gb;*.gbc)|*.gb;*.gbc|All Files (*.*)|*.*"));
    QCOMPARE(Rows(w.Get<QTreeView>("lvROMs")), QStringList({"SMALL/256K", "MID/2M", "BIG/8M"}));
    QCOMPARE(Cell(w.Get<QTreeView>("lvROMs"), 0, 0), QString::fromStdString(small));
    // 4 MiB - (32K + 256K + 1M + the 32K menu) = 2,818,048 bytes: 21.5M, cut to 21M.
    QCOMPARE(w.Get<QGroupBox>("gbWrite")->title(), QString(" Ready to burn (Size: 32M, Free: 21M) "));
    // Three files came in through one dialog, yet the page is set once, not once per file.
    QCOMPARE(w.CountOf(Command::SetPage), size_t{1});
    // Index 1 is the second page of 32M bits, which is 4 MiB, so it starts at 1 * 0x400000.
    QCOMPARE(w.FramesOf(Command::SetPage).back().address, 0x400000u);

    w.Sim()->ClearFrames();
    w.Get("btnAdd")->click();  // cancelled
    w.WaitIdle();
    // The cancelled dialog still sends the command, while the three rows stay as they were.
    QCOMPARE(w.CountOf(Command::SetPage), size_t{1});
    QCOMPARE(RowCount(w.Get<QTreeView>("lvROMs")), 3);
  }

  void tooLargeFileIsRefusedAndTheNextStillAdded() {
    Window w;
    QVERIFY(w.Start());
    const std::string two = w.Rom("two.gb", "TWO", 0x200000, 1);
    const std::string two2 = w.Rom("two2.gb", "TWO2", 0x200000, 2);
    const std::string one = w.Rom("one.gb", "ONE", 0x100000, 3);
    // Two files of 2 MiB fill the 4 MiB page and leave no room for the 32K menu, so the second is
    // refused. The 1 MiB file after it still fits: 2 MiB + 1 MiB + 32K.
    w.form->AddFiles(
        {QString::fromStdString(two), QString::fromStdString(two2), QString::fromStdString(one)});
    QCOMPARE(Rows(w.Get<QTreeView>("lvROMs")), QStringList({"ONE/8M", "TWO/16M"}));
    const auto boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), size_t{1});
    QCOMPARE(boxes[0].text, "ROM space not enough! \"" + QString::fromStdString(two2) + "\" was not added.");
    QCOMPARE(boxes[0].caption, QString("Error"));
  }

  void filesDroppedWithoutAnAdapterJoinTheList() {
    Window w(0);  // no image: no adapter
    QVERIFY(w.Start());
    QCOMPARE(w.Status(0), QString("Device Disconnected"));
    const QString rom = QString::fromStdString(w.Rom("a.gb", "ALPHA", 0x8000, 1));
    // The web URL is no local file; it is passed over without a box, and the file behind it is
    // still taken.
    Drop(w.form.get(), {QUrl("https://example.com/b.gb"), QUrl::fromLocalFile(rom)});
    auto* list = w.Get<QTreeView>("lvROMs");
    QCOMPARE(Rows(list), QStringList({"ALPHA/256K"}));
    // 4 MiB less the 32K file and the 32K menu is 4,128,768 bytes, or 31.5M bits, cut to 31M.
    QCOMPARE(w.Get<QGroupBox>("gbWrite")->title(), QString(" Ready to burn (Size: 32M, Free: 31M) "));
    // No link: Remove All and Write stay disabled.
    QVERIFY(!w.form->findChild<QAction*>("RemoveAllMenu")->isEnabled());
    QVERIFY(!w.Get("btnWrite")->isEnabled());
    QVERIFY(w.dialogs->Boxes().empty());
  }

  void popupMenuCarriesTheListCommands() {
    Window w;
    QVERIFY(w.Start());
    const auto* menu = w.form->findChild<QMenu*>("PopupMenu1");
    QStringList texts;
    for (const QAction* action : menu->actions()) texts << action->objectName() + " " + action->text();
    QCOMPARE(texts, QStringList({"AddMenu &Add", "RemoveMenu &Remove", "RemoveAllMenu Re&move All"}));
    // The menu's Remove All empties the list like the button.
    w.form->AddFiles({QString::fromStdString(w.Rom("a.gb", "ALPHA", 0x8000, 1))});
    w.WaitIdle();
    QVERIFY(menu->actions()[2]->isEnabled());
    // Index 2 is RemoveAllMenu, as the comparison of texts above has established; a new entry
    // before it would shift the index.
    menu->actions()[2]->trigger();
    QCOMPARE(RowCount(w.Get<QTreeView>("lvROMs")), 0);
    QVERIFY(!menu->actions()[2]->isEnabled());
    QVERIFY(!w.Get("btnWrite")->isEnabled());
  }

  void doubleClickOnAnEmptyListOpensAdd() {
    Window w;
    QVERIFY(w.Start());
    auto* list = w.Get<QTreeView>("lvROMs");
    // An item view gets its mouse events through the viewport, so the click is sent there and not
    // to the list itself.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(w.dialogs->shown.size(), size_t{1});
    QCOMPARE(w.dialogs->shown[0].kind, QString("open"));
  }

  void writeWithAnEmptyListOpensAddAndCancellingChangesNothing() {
    Window w;
    QVERIFY(w.Start());
    w.Sim()->ClearFrames();
    w.Get("btnWrite")->setEnabled(true);  // as after a list that was emptied meanwhile
    // Called directly with no file queued, so the dialog it opens comes back cancelled.
    w.form->btnWriteClick();
    w.WaitIdle();
    QCOMPARE(w.dialogs->shown.size(), size_t{1});
    QCOMPARE(w.CountOf(Command::WriteFlash), size_t{0});
    // Caption and panel together show that the window was not left in its busy state.
    QCOMPARE(w.Get("btnWrite")->text(), QString("&Write"));
    QVERIFY(w.Get<QWidget>("pMain")->isEnabled());
  }
};

static RegisterSuite<BurnListWindow> registered("BurnListWindow");

}  // namespace cartivo::testing

#include "burn_list_window_test.moc"
