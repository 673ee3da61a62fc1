// Plugging and unplugging the simulated adapter (its image file disappearing and
// coming back) while the window is idle and while a write runs.
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <filesystem>

#include "suites.h"
#include "ui/device_watcher.h"
#include "ui_fixture.h"

namespace cartivo::testing {

namespace fs = std::filesystem;

class DeviceChanges : public QObject {
  Q_OBJECT

 private slots:
  void watchesTheImageFile() {
    Window w;
    QCOMPARE(QString(w.form->Watcher().Method()), QString("file"));
  }

  void unplugAndPlugWhileIdleReconnectsAndLists() {
    const auto game = MakeRom("PUZZLE", 0x8000, 4);
    Window w(0x800000, {{0x0, game}});
    QVERIFY(w.Start());
    auto* cards = w.Get<QTreeWidget>("lvCardRom");
    QCOMPARE(cards->topLevelItemCount(), 1);
    const QLabel* connect = w.Get<QLabel>("imgConnect");

    fs::rename(w.imagePath, w.dir / "away.bin");
    w.form->Watcher().Poll();
    QVERIFY(!w.session().Connected());
    QVERIFY(!connect->isVisibleTo(w.form.get()));
    QCOMPARE(w.form->StatusText(0), QString("Device Disconnected"));
    QCOMPARE(w.Get<QLabel>("AALabel1")->toolTip(), QString("Not Device!"));
    QCOMPARE(w.Get<QGroupBox>("gbCardInfo")->title(), QString(" Card Information "));
    QCOMPARE(cards->topLevelItemCount(), 1);  // the old rows stay, greyed
    QVERIFY(!cards->isEnabled());

    // Back with two games: reconnected and listed without a click.
    MakeChipImage(w.dir / "away2.bin", 0x800000, {{0x0, game}, {0x8000, MakeRom("RACER", 0x8000, 5)}});
    fs::rename(w.dir / "away2.bin", w.imagePath);
    w.form->Watcher().Poll();
    QVERIFY(w.session().Connected());
    QVERIFY(connect->isVisibleTo(w.form.get()));
    QCOMPARE(w.form->StatusText(0), QString("Device Connected"));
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
    QCOMPARE(w.form->StatusText(0), QString("Device Disconnected"));
  }

  void changesDuringAWriteAreIgnoredThenAndAfterwards() {
    Window w;
    QVERIFY(w.Start());
    const std::string rom = w.Rom("game.gb", "GAME", 0x40000, 6);
    w.form->AddFiles({QString::fromStdString(rom)});
    const Link* link = w.session().GetLink();
    bool sawUnplug = false;
    w.During([&] {
      if (w.CountOf(Command::WriteFlash) < 1000) return false;
      fs::rename(w.imagePath, w.dir / "away.bin");
      w.form->Watcher().Poll();  // a change, while Busy
      sawUnplug = !fs::exists(w.imagePath);
      fs::rename(w.dir / "away.bin", w.imagePath);
      w.form->Watcher().Poll();  // and back, while Busy
      return true;
    });
    w.Get("btnWrite")->click();
    QVERIFY(sawUnplug);
    QCOMPARE(w.session().GetLink(), link);  // never reconnected
    QCOMPARE(w.CountOf(Command::WriteFlash), size_t{128 + 0x40000 / 32});
    w.form->Watcher().Poll();  // nothing was kept for later
    QCOMPARE(w.session().GetLink(), link);
    QCOMPARE(w.form->StatusText(0), QString("Device Connected"));
  }
};

static RegisterSuite<DeviceChanges> registered("DeviceChanges");

}  // namespace cartivo::testing

#include "device_changes_test.moc"
