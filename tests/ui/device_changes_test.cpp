// Plugging and unplugging the simulated adapter (its image file disappearing and
// coming back) while the window is idle and while a write runs, and what the
// card list shows when another card or page is listed.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTreeView>
#include <filesystem>

#include "suites.h"
#include "ui/device_watch_timer.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace fs = std::filesystem;

class DeviceChanges : public QObject {
  Q_OBJECT

 private slots:
  void watchesTheImageFile() {
    Window w;
    QCOMPARE(QString(w.form->WatchTimer().Method()), QString("file"));
  }

  void unplugAndPlugWhileIdleReconnectsAndLists() {
    const auto game = MakeRom("PUZZLE", 0x8000, 4);
    Window w(0x800000, {{0x0, game}});
    QVERIFY(w.Start());
    auto* cards = w.Get<QTreeView>("lvCardRom");
    QCOMPARE(RowCount(cards), 1);
    const QLabel* connect = w.Get<QLabel>("imgConnect");

    fs::rename(w.imagePath, w.dir / "away.bin");
    w.form->WatchTimer().Poll();
    w.WaitIdle();
    QVERIFY(!w.session().Connected());
    QVERIFY(!connect->isVisibleTo(w.form.get()));
    QCOMPARE(w.Status(0), QString("Device Disconnected"));
    QCOMPARE(w.Get<QLabel>("AALabel1")->toolTip(), QString("Not Device!"));
    QCOMPARE(w.Get<QGroupBox>("gbCardInfo")->title(), QString(" Card Information "));
    QCOMPARE(RowCount(cards), 1);  // the old rows stay, greyed
    QVERIFY(!cards->isEnabled());

    // Back with two games: reconnected and listed without a click.
    MakeChipImage(w.dir / "away2.bin", 0x800000, {{0x0, game}, {0x8000, MakeRom("RACER", 0x8000, 5)}});
    fs::rename(w.dir / "away2.bin", w.imagePath);
    w.form->WatchTimer().Poll();
    w.WaitIdle();
    QVERIFY(w.session().Connected());
    QVERIFY(connect->isVisibleTo(w.form.get()));
    QCOMPARE(w.Status(0), QString("Device Connected"));
    QCOMPARE(RowCount(cards), 2);
    QCOMPARE(Cell(cards, 1, 0), QString("RACER"));
    QVERIFY(cards->isEnabled());
    QCOMPARE(w.CountOf(Command::ReadChipId), size_t{1});
  }

  // A listing that does not go on from the rows shown replaces them, even with
  // as many games: the titles are the new card's or page's, nothing stays selected.
  void anotherListingOfAsManyGamesShowsItsOwnTitles_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("another page") << "page";
    QTest::newRow("another card, plugged in its place") << "card";
    // A scan shows its empty start first; a listing may reach the window without it.
    QTest::newRow("another card's listing, handed over whole") << "whole";
  }
  void anotherListingOfAsManyGamesShowsItsOwnTitles() {
    QFETCH(QString, how);
    const std::vector<Placed> first = {{0x8000, MakeRom("PUZZLE", 0x8000, 1)},
                                       {0x10000, MakeRom("RACER", 0x10000, 2)}};
    const std::vector<Placed> second = {{0x8000, MakeRom("QUEST", 0x8000, 3)},
                                        {0x10000, MakeRom("SHOOTER", 0x10000, 4)}};
    std::vector<Placed> contents = first;
    if (how == "page") {
      for (const Placed& game : second) contents.push_back({game.address + 0x400000, game.bytes});
    }
    Window w(0x800000, contents);
    QVERIFY(w.Start());
    auto* cards = w.Get<QTreeView>("lvCardRom");
    QCOMPARE(Column(cards, 0), QStringList({"PUZZLE", "RACER"}));
    SelectRow(cards, 1);
    QVERIFY(w.Get("btnRead")->isEnabled());
    const QList<int> widths = {cards->columnWidth(0), cards->columnWidth(1)};
    QCOMPARE(widths.front(), 200);

    if (how == "card") {
      fs::rename(w.imagePath, w.dir / "away.bin");
      w.form->WatchTimer().Poll();
      w.WaitIdle();
      QCOMPARE(RowCount(cards), 2);  // the old rows stay, greyed, until the card is back
      MakeChipImage(w.dir / "other.bin", 0x800000, second);
      fs::rename(w.dir / "other.bin", w.imagePath);
      w.form->WatchTimer().Poll();
    } else if (how == "page") {
      w.Get<QComboBox>("cbPart")->setCurrentIndex(1);
      w.form->cbPartChange();
    } else {
      w.session().cardRows = {{"QUEST", "256K", 0x8000, 0x8000}, {"SHOOTER", "512K", 0x10000, 0x10000}};
      w.form->Host().CardListChanged();
    }
    w.WaitIdle();
    QCOMPARE(Column(cards, 0), QStringList({"QUEST", "SHOOTER"}));
    QCOMPARE(Column(cards, 1), QStringList({"256K", "512K"}));
    QVERIFY(!RowSelected(cards, 0));
    QVERIFY(!RowSelected(cards, 1));
    QVERIFY(!w.Get("btnRead")->isEnabled());
    QCOMPARE(QList<int>({cards->columnWidth(0), cards->columnWidth(1)}), widths);  // through the new rows

    // What a read proposes is the new game's.
    SelectRow(cards, 1);
    w.Get("btnRead")->click();
    w.WaitIdle();
    QCOMPARE(w.dialogs->shown.back().kind, QString("save"));
    QCOMPARE(w.dialogs->shown.back().request.fileName, QString("SHOOTER.gb"));
  }

  void theTimerNoticesAChangeWithoutHelp() {
    Window w;
    QVERIFY(w.Start());
    fs::remove(w.imagePath);
    QTRY_VERIFY_WITH_TIMEOUT(!w.session().Connected(), 5000);
    QCOMPARE(w.Status(0), QString("Device Disconnected"));
  }

  void aChangeDuringAWriteIsLookedAtOnceItHasEnded() {
    Window w;
    QVERIFY(w.Start());
    const std::string rom = w.Rom("game.gb", "GAME", 0x40000, 6);
    w.form->AddFiles({QString::fromStdString(rom)});
    w.WaitIdle();
    const SimAdapter* writing = w.Sim();
    bool sawUnplug = false;
    bool keptItsLink = false;
    w.During([&] {
      if (w.CountOf(Command::WriteFlash) < 1000) return false;
      fs::rename(w.imagePath, w.dir / "away.bin");
      w.form->WatchTimer().Poll();  // a change, while the write runs
      w.WaitIdle();
      sawUnplug = !fs::exists(w.imagePath);
      fs::rename(w.dir / "away.bin", w.imagePath);
      w.form->WatchTimer().Poll();  // and back
      w.WaitIdle();
      keptItsLink = w.form->GetSession().GetLink() == writing;
      return true;
    });
    w.Get("btnWrite")->click();
    w.WaitIdle();
    QVERIFY(sawUnplug);
    QVERIFY(keptItsLink);  // nothing reconnected under the write
    const auto chip = ReadFile(w.imagePath);
    QVERIFY(std::equal(chip.begin(), chip.begin() + 0x40000, ReadFile(rom).begin()));
    // Afterwards the two changes are looked at once: a fresh adapter, identified
    // and listed, that has seen no write.
    QCOMPARE(w.CountOf(Command::WriteFlash), size_t{0});
    QCOMPARE(w.CountOf(Command::ReadChipId), size_t{1});
    QCOMPARE(w.Status(0), QString("Device Connected"));
    QCOMPARE(RowCount(w.Get<QTreeView>("lvCardRom")), 1);
  }
};

static RegisterSuite<DeviceChanges> registered("DeviceChanges");

}  // namespace cartivo::testing

#include "device_changes_test.moc"
