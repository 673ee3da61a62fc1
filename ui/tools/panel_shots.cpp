/*
 * Drives the real main window over a simulated card and saves what it shows as PNG files.
 * PanelShots opens a fresh window for each group of pictures, and each is destroyed at the end of
 * its block before the next opens the same card image. Open and WaitIdle run the event loop until
 * the window has settled, and Save then grabs it. Failed checks and failed saves are printed and
 * gathered into one result.
 */
#include "ui/tools/panel_shots.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "adapters/adapter_table.h"
#include "sim/sim_adapter.h"
#include "ui/io_test_form.h"
#include "ui/main_form.h"

namespace cartivo {

namespace {

// Nothing is asked in these pictures: every dialog is cancelled, every box answered,
// a question with Yes (the card is a copy: the flash test may overwrite its games).
class NoDialogs : public DialogSeam {
 public:
  FileAnswer OpenFiles(QWidget*, const FileRequest&) override { return {}; }
  FileAnswer SaveFile(QWidget*, const FileRequest&) override { return {}; }
  QString ChooseFolder(QWidget*, const QString&) override { return {}; }
  int MsgBox(QWidget*, const QString&, const QString&, MsgButtons buttons, MsgIcon, MsgDefault) override {
    return buttons == MsgButtons::YesNo ? kIdYes : kIdOk;
  }
};

}  // namespace

// Idle is asked again after each 5 ms of event loop, which sleeps between events instead of
// spinning. The loop has to run, since the end of a job reaches the window as an event.
void WaitIdle(TMainForm& form) {
  while (!form.Idle()) {
    QEventLoop pause;
    QTimer::singleShot(5, &pause, &QEventLoop::quit);
    pause.exec();
  }
}

namespace {

std::unique_ptr<TMainForm> Open(const QString& card, const QStringList& arguments) {
  auto form = std::make_unique<TMainForm>(SimAdapterAddress(card.toStdString()),
                                          std::make_unique<NoDialogs>(), nullptr, arguments);
  // The window does its start-up work from the event loop, so it is shown first and events are run
  // until it has started; only then does waiting for idle mean that the first work is over.
  form->show();
  while (!form->Started()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  WaitIdle(*form);
  QCoreApplication::processEvents();
  return form;
}

// A picture's condition, named on the error stream when it does not hold.
bool Checked(bool holds, const char* what) {
  if (!holds) std::fprintf(stderr, "FAILED: %s\n", what);
  return holds;
}

bool Save(QWidget& widget, const QString& outDir, const QString& name) {
  // Lets pending text changes and layouts take effect before the grab.
  QCoreApplication::processEvents();
  const QString path = QDir(outDir).filePath(name);
  const bool ok = widget.grab().save(path, "PNG");
  std::printf("%s%s\n", ok ? "" : "FAILED ", qPrintable(path));
  return ok;
}

}  // namespace

bool PanelShots(const QString& outDir, const QString& card, const QString& testFile, const QString& suffix) {
  // Results are joined with &=, which does not short-circuit, so one failure still lets the later
  // pictures be taken.
  bool ok = true;
  {
    auto form = Open(card, {"/alltest"});
    form->findChild<QLineEdit*>("Edit1")->setText(QDir(outDir).filePath("chip.gb"));
    ok &= Save(*form, outDir, "advanced-panel" + suffix + ".png");
  }
  {
    auto form = Open(card, {"/rom"});
    form->findChild<QLineEdit*>("edTestSRAM")->setText(testFile);
    form->findChild<QPushButton*>("btnTestSRAM")->click();
    WaitIdle(*form);
    ok &= Checked(form->findChild<QLabel*>("labCheckSRAM")->text() == "OK", "the test pass says OK");
    ok &= Save(*form, outDir, "test-panel-ok" + suffix + ".png");
    // The same pass over a card that returns one wrong byte.
    auto* sim = dynamic_cast<SimAdapter*>(form->GetSession().GetLink());
    sim->Faults().wrongByteAddress = 0x1234;
    // The complement differs from the stored byte in every bit, whatever the card holds: 0x3C
    // would come back as 0xC3. The cast cuts the promoted int back to one byte.
    sim->Faults().wrongByteValue = static_cast<uint8_t>(~sim->Chip()[0x1234]);
    form->findChild<QPushButton*>("btnTestSRAM")->click();
    WaitIdle(*form);
    // The label read OK after the first pass, so this text also shows that the second pass ran;
    // 0x1234 appears as eight hex digits.
    ok &= Checked(form->findChild<QLabel*>("labCheckSRAM")->text() == "FAILED in 00001234",
                  "the pass over a wrong byte says FAILED in 00001234");
    ok &= Save(*form, outDir, "test-panel-failed" + suffix + ".png");
  }
  {
    auto form = Open(card, {});
    // Declared after the form, so it is destroyed first, while the session it works on still
    // exists.
    TIOTestForm ports(form->GetSession(), form.get());
    ports.show();
    QCoreApplication::processEvents();
    ports.findChild<QPushButton*>("P0IO")->click();
    ports.findChild<QPushButton*>("P13")->click();
    ports.findChild<QPushButton*>("P25")->click();
    ok &= Save(ports, outDir, "io-test" + suffix + ".png");
  }
  return ok;
}

}  // namespace cartivo
