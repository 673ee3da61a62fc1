// What the burn list says about the files it takes: an empty file is refused
// with a box naming it; a file whose header fails the header checks joins the
// list with a warning icon and a tool tip that names each problem.
#include <QGroupBox>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>

#include "burn/header_check.h"
#include "suites.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace {

void Drop(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

}  // namespace

class BurnListChecks : public QObject {
  Q_OBJECT

 private slots:
  void emptyFileIsRefusedWithABoxNamingIt_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("from the Add dialog") << false;
    QTest::newRow("dropped on the window") << true;
  }
  void emptyFileIsRefusedWithABoxNamingIt() {
    QFETCH(bool, dropped);
    Window w;
    QVERIFY(w.Start());
    const std::string empty = w.dir / "empty.gb";
    WriteFile(empty, {});
    const std::string good = w.Rom("good.gb", "GOOD", 0x8000, 1);
    if (dropped) {
      Drop(w.form.get(), {QUrl::fromLocalFile(QString::fromStdString(empty)),
                          QUrl::fromLocalFile(QString::fromStdString(good))});
    } else {
      w.dialogs->files = {Files({empty, good})};
      w.Get("btnAdd")->click();
      w.WaitIdle();
    }
    const auto boxes = w.dialogs->Boxes();
    QCOMPARE(boxes.size(), size_t{1});
    QCOMPARE(boxes[0].text,
             "Cannot add \"" + QString::fromStdString(empty) + "\": the file is empty (0 bytes).");
    QCOMPARE(boxes[0].caption, QString("Error"));
    QCOMPARE(boxes[0].icon, MsgIcon::Error);
    // Only the game is listed; nothing of the empty file counts against the page.
    auto* list = w.Get<QTreeView>("lvROMs");
    QCOMPARE(RowCount(list), 1);
    QCOMPARE(Cell(list, 0, 0), QString::fromStdString(good));
    QCOMPARE(w.Get<QGroupBox>("gbWrite")->title(), QString(" Ready to burn (Size: 32M, Free: 31M) "));
  }

  void headerProblemsAreShownOnTheirRow_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("problems");
    auto rom = [](auto change) {
      std::vector<uint8_t> bytes = MakeRom("GAME", 0x8000, 2);
      change(bytes);
      return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    };
    QTest::newRow("sound header") << rom([](auto&) {}) << 0;
    QTest::newRow("a text file") << QByteArray("just some notes\n") << 1;
    QTest::newRow("header checksum off")
        << rom([](auto& b) { b[0x14D] ^= 0x5A; }) << 2;  // and the global one
    QTest::newRow("no boot logo, wrong size code") << rom([](auto& b) {
      b[0x104] = 0;
      b[0x148] = 0x02;
    }) << 4;  // the logo, the size code, and both checksums over the changed bytes
  }
  void headerProblemsAreShownOnTheirRow() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, problems);
    Window w;
    QVERIFY(w.Start());
    const std::string path = w.dir / "file.gb";
    WriteFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    const std::vector<std::string> expected = CheckRomFile(path).problems;
    QCOMPARE(static_cast<int>(expected.size()), problems);

    w.form->AddFiles({QString::fromStdString(path)});
    w.WaitIdle();
    QVERIFY(w.dialogs->Boxes().empty());  // taken, never refused for its header
    auto* list = w.Get<QTreeView>("lvROMs");
    QCOMPARE(RowCount(list), 1);
    QCOMPARE(CellData(list, 0, 0, Qt::DecorationRole).value<QIcon>().isNull(), problems == 0);
    for (int column = 0; column < list->model()->columnCount(); ++column) {
      const QString tip = CellData(list, 0, column, Qt::ToolTipRole).toString();
      QCOMPARE(tip.isEmpty(), problems == 0);
      for (const std::string& problem : expected) {
        QVERIFY2(tip.contains(QString::fromStdString(problem)), qPrintable(tip));
      }
      QCOMPARE(CellData(list, 0, column, Qt::AccessibleDescriptionRole).toString(), tip);
    }
    // The mark stays when the list is built again (another row removed).
    w.form->AddFiles({QString::fromStdString(w.Rom("other.gb", "OTHER", 0x40000, 3))});
    w.WaitIdle();
    SelectRow(list, 1);
    w.Get("BitBtn3")->click();
    w.WaitIdle();
    QCOMPARE(RowCount(list), 1);
    QCOMPARE(CellData(list, 0, 0, Qt::DecorationRole).value<QIcon>().isNull(), problems == 0);
  }
};

static RegisterSuite<BurnListChecks> registered("BurnListChecks");

}  // namespace cartivo::testing

#include "burn_list_checks_test.moc"
