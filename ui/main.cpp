// cartivo: the window. The adapter comes from CARTIVO_ADAPTER ("usb", the
// default, or "sim:PATH" for the simulated adapter over a chip image), so the
// program's own command line stays free for its start modes.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "adapters/run_log.h"
#include "support/work_folder.h"
#include "ui/app_icon.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Cartivo");
  // The port test window too; and the desktop entry, for a shell that matches windows to it.
  QApplication::setWindowIcon(cartivo::AppIcon());
  QGuiApplication::setDesktopFileName("cartivo");

  const char* fromEnvironment = std::getenv("CARTIVO_ADAPTER");
  const std::string address = fromEnvironment != nullptr ? fromEnvironment : "usb";
  if (address != "usb" && !address.starts_with("sim:")) {
    std::fprintf(stderr, "cartivo: CARTIVO_ADAPTER must be \"usb\" or \"sim:PATH\", not \"%s\"\n",
                 address.c_str());
    return 2;
  }
  cartivo::TMainForm form(address, nullptr, nullptr, QCoreApplication::arguments().mid(1));
  // Every run leaves its log in the work folder's logs/, to attach to a bug report.
  std::string noLog;
  if (cartivo::StartRunLog(form.Host(), cartivo::WorkFolder(), "cartivo", &noLog).empty()) {
    std::fprintf(stderr, "cartivo: this run keeps no log: %s\n", noLog.c_str());
  }
  form.show();
  return QApplication::exec();
}
