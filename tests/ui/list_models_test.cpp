// The item models of the window's two lists, without the window: what each cell
// shows, how a change reaches a view (rows inserted or the model reset), and a
// burn list row's header marks: the warning icon on its file name and the
// checks' problems as every column's tip.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTest>

#include "common/rom_builder.h"
#include "model_cells.h"
#include "suites.h"
#include "ui/burn_list_marks.h"
#include "ui/models/burn_list_model.h"
#include "ui/models/card_list_model.h"

namespace cartivo::testing {

using Tester = QAbstractItemModelTester;
// Drives the two models directly and compares their cells and change signals with expected
// strings. The burn list model reads a BurnList it does not own, so a test changes the list first
// and then tells the model through Inserted or Refresh. The card model is handed whole row sets
// through SetRows and works out for itself whether that is an insertion, a reset or no change. A
// model tester attached to most of the models checks their signals and indexes along the way, and
// this mode turns what it finds into test failures.
constexpr auto kReport = QAbstractItemModelTester::FailureReportingMode::QtTest;

class ListModels : public QObject {
  Q_OBJECT

 private slots:
  void headersAreTheListsOwn() {
    BurnList list;
    // The model keeps referring to the list, so the list is declared first and outlives it.
    const BurnListModel burn(list);
    const CardListModel card;
    QCOMPARE(Headers(burn), QStringList({"File Name", "Game Name", "Size"}));
    QCOMPARE(Headers(card), QStringList({"Game Name", "Size"}));
  }

  void cardTitlesShowNoControls_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("TETRIS") << "TETRIS";
    // One question mark per control byte: 0x01 and 0x1B give two, 0x7F gives the last, and the
    // printable "[2J" between them stays as it is.
    QTest::newRow("C0 and DEL") << QByteArray("A\x01\x1b[2JB\x7f") << "A??[2JB?";
    QTest::newRow("C1 range") << QByteArray("\x85X\x9f") << "?X?";
    // 0xA0 is the first byte past the C1 range of 0x80 to 0x9F, so it must come through as a
    // no-break space and not as a question mark.
    QTest::newRow("Latin-1 letters") << QByteArray("\xe9T\xc9\xa0") << QString::fromUtf8("éTÉ\u00a0");
  }
  void cardTitlesShowNoControls() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    CardListModel model;
    const Tester tester(&model, kReport);
    // The size text is passed in ready-made and shown as given; the model does not derive it from
    // the 0x40000 bytes.
    model.SetRows({{bytes.toStdString(), "2M", 0, 0x40000}});
    QCOMPARE(Column(model, CardListModel::kTitle), QStringList({shown}));
    QCOMPARE(Column(model, CardListModel::kSize), QStringList({"2M"}));
    QCOMPARE(model.Rows()[0].title, bytes.toStdString());  // the card's own bytes stay for the read
  }

  void cardRowsAppendOrShowAfresh_data() {
    using L = QStringList;
    QTest::addColumn<L>("before");
    QTest::addColumn<L>("after");
    QTest::addColumn<L>("changes");
    // The numbers are the first and last inserted rows, both included.
    QTest::newRow("first rows of a listing") << L() << L({"A", "B"}) << L({"insert 0-1"});
    QTest::newRow("the listing goes on") << L({"A"}) << L({"A", "B", "C"}) << L({"insert 1-2"});
    QTest::newRow("the same rows again") << L({"A", "B"}) << L({"A", "B"}) << L();
    QTest::newRow("nothing, still") << L() << L() << L();
    QTest::newRow("fewer games") << L({"A", "B"}) << L({"A"}) << L({"reset"});
    QTest::newRow("no games") << L({"A", "B"}) << L() << L({"reset"});
    // The row count is the same and only the second title differs, so comparing counts would miss
    // the change.
    QTest::newRow("another card, as many games") << L({"A", "B"}) << L({"A", "C"}) << L({"reset"});
    // Growth alone does not make an insertion: the old rows must still be the start of the new
    // ones, and here A has become C.
    QTest::newRow("another card, more games") << L({"A"}) << L({"C", "D"}) << L({"reset"});
  }
  void cardRowsAppendOrShowAfresh() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, changes);
    QStringList seen;
    CardListModel model;
    const Tester tester(&model, kReport);
    // Filled before WatchChanges connects, so this first insertion is not among the noted changes.
    model.SetRows(CardRows(before));
    QItemSelectionModel selection(&model);
    // With no rows this index is invalid and nothing is selected, which is why the selection check
    // below skips an empty `before`.
    selection.select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    WatchChanges(model, seen);

    model.SetRows(CardRows(after));
    QCOMPARE(seen, changes);
    QCOMPARE(Column(model, CardListModel::kTitle), after);
    // A selection made during a listing stays while the listing only adds games.
    if (!before.isEmpty()) QCOMPARE(selection.isRowSelected(0), changes != QStringList({"reset"}));
  }

  void burnRowsShowTheList() {
    const TempDir dir;
    BurnList list;
    const std::string big = dir / "big.gb", small = dir / "small.gb", noted = dir / "noted.gb";
    WriteFile(big, MakeRom("BIG", 0x100000, 1));
    WriteFile(small, MakeRom("SMALL", 0x8000, 2));
    WriteFile(noted, MakeRom("NO\x07TE\x9b", 0x40000, 3));
    // Added as big, small, noted but expected as small, noted, big: the list orders by size, not
    // by arrival. The model is built afterwards and shows what is already there without an
    // Inserted call.
    for (const std::string& path : {big, small, noted}) QCOMPARE(list.AddFile(path), AddResult::Added);
    BurnListModel model(list);
    const Tester tester(&model, kReport);

    const QStringList paths = {QString::fromStdString(small), QString::fromStdString(noted),
                               QString::fromStdString(big)};
    QCOMPARE(Column(model, BurnListModel::kFile), paths);
    // The bell 0x07 and the C1 byte 0x9B each become a question mark, as in the card list.
    QCOMPARE(Column(model, BurnListModel::kTitle), QStringList({"SMALL", "NO?TE?", "BIG"}));
    QCOMPARE(Column(model, BurnListModel::kSize), QStringList({"256K", "2M", "8M"}));
    // The identity the window finds an item by: its path and its size in bytes.
    QCOMPARE(Column(model, BurnListModel::kFile, Qt::UserRole), paths);
    QCOMPARE(Column(model, BurnListModel::kTitle, Qt::UserRole), QStringList({"32768", "262144", "1048576"}));
    // Column turns values into text, so the type needs a check of its own.
    QCOMPARE(model.index(0, BurnListModel::kTitle).data(Qt::UserRole).typeId(), QMetaType::LongLong);
    QVERIFY(!model.index(0, BurnListModel::kSize).data(Qt::UserRole).isValid());
  }

  void burnListGainsOrLosesRows() {
    const TempDir dir;
    BurnList list;
    // Returns a bool instead of checking inside, because a QVERIFY in the lambda would leave only
    // the lambda and not the test. The name serves as both file name and game title.
    auto add = [&](const char* name, uint32_t size) {
      WriteFile(dir / name, MakeRom(name, size, 4));
      return list.AddFile(dir / name) == AddResult::Added;
    };
    QVERIFY(add("MID", 0x40000));
    QStringList seen;
    BurnListModel model(list);
    const Tester tester(&model, kReport);
    WatchChanges(model, seen);

    // One item at a time: inserted where the list's order put it.
    for (const auto& [name, size] : {std::pair{"LAST", 0x100000}, {"FIRST", 0x8000}, {"NEXT", 0x80000}}) {
      QVERIFY(add(name, size));
      // AddedAt refers to the latest addition, so the model is told after each file, before the
      // next one is added.
      model.Inserted(model.AddedAt());
    }
    // Starting from MID alone, LAST (1 MiB) goes after it at 1, FIRST (32 KiB) before it at 0, and
    // NEXT (512 KiB) between MID, now at 1, and LAST, so at 2.
    QCOMPARE(seen, QStringList({"insert 1-1", "insert 0-0", "insert 2-2"}));
    QCOMPARE(Column(model, BurnListModel::kTitle), QStringList({"FIRST", "MID", "NEXT", "LAST"}));

    // Removed items, and an insertion the rows do not match, take the list afresh.
    seen.clear();
    // Both indexes count in the list as it was before the removal: 0 is FIRST and 2 is NEXT.
    list.Remove({0, 2});
    model.Refresh();
    QCOMPARE(Column(model, BurnListModel::kTitle), QStringList({"MID", "LAST"}));
    QVERIFY(add("TWO", 0x10000));
    QVERIFY(add("THREE", 0x20000));
    // Two files were added but one insertion is reported: the model's two rows plus one make
    // three, while the list holds four, so it resets.
    model.Inserted(0);
    QCOMPARE(seen, QStringList({"reset", "reset"}));
    QCOMPARE(Column(model, BurnListModel::kTitle), QStringList({"TWO", "THREE", "MID", "LAST"}));
  }

  void headerMarksAreTheWarningIconAndTheProblems_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("marked");
    // A negative offset leaves the ROM as built; any other picks the one byte to damage. XOR with
    // a nonzero value is certain to change it.
    auto rom = [](int flipped) {
      std::vector<uint8_t> bytes = MakeRom("GAME", 0x8000, 2);
      if (flipped >= 0) bytes[static_cast<size_t>(flipped)] ^= 0x5A;
      // The length is passed explicitly, as a ROM contains zero bytes that would end a C string
      // early.
      return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    };
    QTest::newRow("sound header") << rom(-1) << false;
    QTest::newRow("a text file") << QByteArray("just some notes\n") << true;
    QTest::newRow("header checksum off") << rom(0x14D) << true;
    // 0x104 is the logo's first byte. The header checksum covers 0x134 to 0x14C, so this damage
    // leaves the checksum right and tests the logo check alone.
    QTest::newRow("no boot logo") << rom(0x104) << true;
  }
  void headerMarksAreTheWarningIconAndTheProblems() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, marked);
    const TempDir dir;
    const std::string path = dir / "file.gb", other = dir / "other.gb";
    // At 1 MiB this sound file sorts after the 32 KiB or smaller file under test, which is
    // therefore inserted at row 0 and pushes this one to row 1. Marks that stayed with a row
    // number instead of their file would show up.
    WriteFile(other, MakeRom("OTHER", 0x100000, 3));
    WriteFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    BurnList list;
    QCOMPARE(list.AddFile(other), AddResult::Added);
    BurnListModel model(list);
    const Tester tester(&model, kReport);
    QCOMPARE(list.AddFile(path), AddResult::Added);
    model.Inserted(model.AddedAt());

    const QStringList problems = HeaderProblems(path);
    // Ties the table to the checks themselves: a row expected to be marked must have at least one
    // problem, any other none.
    QCOMPARE(problems.isEmpty(), !marked);
    const QVariant tip =
        marked ? QVariant("This file's header may keep the game from starting:\n- " + problems.join("\n- "))
               : QVariant();
    const QVariant warning = QVariant(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    // The first pass looks at the row as inserted, the second after a reset; the marks must be the
    // same by either way.
    for (const bool refreshed : {false, true}) {
      if (refreshed) model.Refresh();
      QCOMPARE(model.index(1, BurnListModel::kFile).data(Qt::UserRole).toString(),
               QString::fromStdString(other));
      for (int column = 0; column < BurnListModel::kColumnCount; ++column) {
        const QModelIndex cell = model.index(0, column);
        // Every role but the texts and the identity: the icon, the tip, and nothing else.
        for (int role = 0; role < Qt::UserRole; ++role) {
          if (role == Qt::DisplayRole || role == Qt::EditRole) continue;
          QVariant expected;
          if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) expected = tip;
          if (role == Qt::DecorationRole && marked && column == BurnListModel::kFile) expected = warning;
          // A role without an expectation must give an invalid value. SameValue compares types
          // first, so even an empty string there would fail.
          QVERIFY2(SameValue(cell.data(role), expected),
                   qPrintable(QString("column %1, role %2").arg(column).arg(role)));
        }
        QVERIFY(!model.index(1, column).data(Qt::ToolTipRole).isValid());  // the sound file's row
      }
    }
  }
};

static RegisterSuite<ListModels> registered("ListModels");

}  // namespace cartivo::testing

#include "list_models_test.moc"
