// Plugging and unplugging the simulated adapter (its image file disappearing and
// coming back) while the window is idle and while a write runs.
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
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
    auto* cards = w.Get<QTreeWidget>("lvCardRom");
    QCOMPARE(cards->topLevelItemCount(), 1);
    const QLabel* connect = w.Get<QLabel>("imgConnect");

    fs::rename(w.imagePath, w.dir / "away.bin");
    w.form->WatchTimer().Poll();
    w.WaitIdle();
    QVERIFY(!w.session().Connected());
    QVERIFY(!connect->isVisibleTo(w.form.get()));
    QCOMPARE(w.Status(0), QString("Device Disconnected"));
    QCOMPARE(w.Get<QLabel>("AALabel1")->toolTip(), QString("Not Device!"));
    QCOMPARE(w.Get<QGroupBox>("gbCardInfo")->title(), QString(" Card Information "));
    QCOMPARE(cards->topLevelItemCount(), 1);  // the old rows stay, greyed
    QVERIFY(!cards->isEnabled());

    // Back with two games: reconnected and listed without a click.
    MakeChipImage(w.dir / "away2.bin", 0x800000, {{0x0, game}, {0x8000, MakeRom("RACER", 0x8000, 5)}});
    fs::rename(w.dir / "away2.bin", w.imagePath);
    w.form->WatchTimer().Poll();
    w.WaitIdle();
    QVERIFY(w.session().Connected());
    QVERIFY(connect->isVisibleTo(w.form.get()));
    QCOMPARE(w.Status(0), QString("Device Connected"));
    QCOMPARE(cards->topLevelItemCount(), 2);
    QCOMPARE(cards->topLevelItem(1)->text(0), QString("RACER"));
    QVERIFY(cards->isEnabled());
    QCOMPARE(w.CountOf(Command::ReadChipId), size_t{1});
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
    QCOMPARE(w.Get<QTreeWidget>("lvCardRom")->topLevelItemCount(), 1);
  }
};

static RegisterSuite<DeviceChanges> registered("DeviceChanges");

}  // namespace cartivo::testing

#include "device_changes_test.moc"
