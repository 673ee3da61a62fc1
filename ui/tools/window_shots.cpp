// Renders the main window to PNG files in the states a reader of the docs or a
// reviewer wants to see, against simulated cards. Run by scripts/window-shots.sh
// on the offscreen platform:
//   cartivo-window-shots OUTDIR CARD ROM ROM
// CARD is a chip image holding a few games; it is copied, never changed.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "adapters/adapter_table.h"
#include "sim/sim_adapter.h"
#include "ui/key_tracker.h"
#include "ui/main_form.h"
#include "ui/tools/panel_shots.h"

namespace {

using namespace cartivo;

// Answers every question itself; the questions it is told to show are rendered first.
class ShotDialogs : public DialogSeam {
 public:
  explicit ShotDialogs(QString outDir) : outDir_(std::move(outDir)) {}
  FileAnswer OpenFiles(QWidget*, const FileRequest&) override { return {}; }
  FileAnswer SaveFile(QWidget*, const FileRequest&) override { return {}; }
  QString ChooseFolder(QWidget*, const QString&) override { return {}; }
  int MsgBox(QWidget* parent, const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon,
             MsgDefault defaultButton) override {
    if (!boxShot.isEmpty()) {
      // The box as the real dialogs show it, but not modal, over the middle of the window.
      QMessageBox look(parent);
      SetUpMsgBox(look, text, caption, buttons, icon, defaultButton);
      look.show();
      QCoreApplication::processEvents();
      const QPixmap box = look.grab();
      QPixmap canvas = parent->grab();
      QPainter painter(&canvas);
      const QPoint at((canvas.width() - box.width()) / 2, (canvas.height() - box.height()) / 2);
      painter.drawPixmap(at, box);
      painter.setPen(Qt::darkGray);
      painter.drawRect(QRect(at, box.size()).adjusted(-1, -1, 0, 0));
      painter.end();
      Save(canvas, boxShot);
      boxShot.clear();
    }
    return buttons == MsgButtons::YesNo ? answer : kIdOk;
  }
  bool Save(const QPixmap& pixmap, const QString& name) const {
    const QString path = QDir(outDir_).filePath(name);
    const bool ok = pixmap.save(path, "PNG");
    std::printf("%s%s\n", ok ? "" : "FAILED ", qPrintable(path));
    return ok;
  }

  QString boxShot;  // file name for the next message box
  int answer = kIdNo;

 private:
  QString outDir_;
};

struct Shot {
  std::unique_ptr<TMainForm> form;
  ShotDialogs* dialogs;
};

Shot Open(const QString& outDir, const QString& image) {
  auto* dialogs = new ShotDialogs(outDir);
  Shot shot{std::make_unique<TMainForm>(SimAdapterAddress(image.toStdString()),
                                        std::unique_ptr<DialogSeam>(dialogs)),
            dialogs};
  shot.form->show();
  while (!shot.form->Started()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  WaitIdle(*shot.form);
  QCoreApplication::processEvents();
  return shot;
}

QString Png(const QString& name, const QString& suffix) { return name + suffix + ".png"; }

// Light text on dark grey, as desktops ship their dark themes.
QPalette DarkPalette() {
  QPalette dark(QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(35, 35, 35));
  dark.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::ToolTipText, Qt::white);
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::black);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
  }
  return dark;
}

// The pictures of one look, each name ending in `suffix`; `all` adds the
// overwrite question and the write part-way.
bool Pictures(const QString& outDir, const QString& card, const QStringList& roms, const QString& suffix,
              bool all) {
  const QString copy = QDir(outDir).filePath("shot-card.bin");
  QFile::remove(copy);
  QFile::remove(copy + ".sav");
  if (!QFile::copy(card, copy)) {
    std::fprintf(stderr, "cannot copy %s\n", qPrintable(card));
    return false;
  }
  bool ok = true;
  {
    Shot none = Open(outDir, QDir(outDir).filePath("no-such-card.bin"));
    ok &= none.dialogs->Save(none.form->grab(), Png("no-device", suffix));
  }
  {
    Shot ready = Open(outDir, copy);
    ready.form->AddFiles(roms);
    WaitIdle(*ready.form);  // each file added identifies the chip again
    auto* cards = ready.form->findChild<QTreeView*>("lvCardRom");
    if (const QModelIndex first = cards->model()->index(0, 0); first.isValid()) {
      cards->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    ok &= ready.dialogs->Save(ready.form->grab(), Png("ready", suffix));

    KeyTracker::Instance().Set(CtrlKey::Right, true);
    ok &= ready.dialogs->Save(ready.form->grab(), Png("right-ctrl-erase", suffix));
    KeyTracker::Instance().Reset();

    if (all) {
      // The overwrite question, then the write itself part-way.
      ready.dialogs->boxShot = Png("overwrite-question", suffix);
      ready.dialogs->answer = kIdYes;
      auto* bar = ready.form->findChild<QProgressBar*>("ProgressBar");
      auto* busy = ready.form->findChild<QLabel*>("pFindGame");
      QTimer watch;
      watch.setInterval(0);
      bool shotTaken = false;
      // The write waits at the frame that takes it past 40% until the picture is
      // taken, however busy the machine: the bar cannot run past it unseen.
      auto taken = std::make_shared<std::atomic<bool>>(false);
      WindowHost& host = ready.form->Host();
      if (auto* sim = dynamic_cast<SimAdapter*>(ready.form->GetSession().GetLink())) {
        sim->onFrame = [taken, &host](const DecodedFrame& frame) {
          if (frame.command != Command::WriteFlash || host.Progress() < 40 || *taken) return;
          for (int ms = 0; ms < 10'000 && !*taken; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          *taken = true;
        };
      }
      QObject::connect(&watch, &QTimer::timeout, [&] {
        // Past the format that starts the write, 40% into the writing.
        if (shotTaken || bar->value() < 40 || busy->isVisible()) return;
        shotTaken = true;
        *taken = true;
        ok &= ready.dialogs->Save(ready.form->grab(), Png("writing", suffix));
        ready.form->findChild<QPushButton*>("btnWrite")->click();  // Stop: the picture is all we need
      });
      watch.start();
      // The card holds these games already: a full write, so that the bar moves. The
      // box stays quiet, so that the user's remembered choice is left as it was.
      auto* full = ready.form->findChild<QCheckBox*>("cbFull");
      const QSignalBlocker quiet(full);
      full->setChecked(true);
      ready.form->findChild<QPushButton*>("btnWrite")->click();
      WaitIdle(*ready.form);
      watch.stop();
      if (auto* sim = dynamic_cast<SimAdapter*>(ready.form->GetSession().GetLink())) sim->onFrame = nullptr;
      if (!shotTaken) std::fprintf(stderr, "FAILED: the write never reached 40%%\n");
      ok &= shotTaken;
    }
  }
  // The hidden panels after a factory test pass over the copy, and the port test window.
  ok &= PanelShots(outDir, copy, roms[0], suffix);
  QFile::remove(copy);
  QFile::remove(copy + ".sav");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Cartivo");
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OUTDIR CARD ROM ROM\n", argv[0]);
    return 2;
  }
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  const QString card = QString::fromLocal8Bit(argv[2]);
  const QStringList roms = {QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])};
  bool ok = Pictures(outDir, card, roms, "", true);
  // The same window in a dark theme and in a font a quarter larger.
  const QPalette light = QApplication::palette();
  QApplication::setPalette(DarkPalette());
  ok &= Pictures(outDir, card, roms, "-dark", false);
  QApplication::setPalette(light);
  QFont large = QApplication::font();
  large.setPointSizeF(large.pointSizeF() * 1.25);
  QApplication::setFont(large);
  ok &= Pictures(outDir, card, roms, "-large-font", false);
  return ok ? 0 : 1;
}
