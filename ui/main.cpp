// cartivo: the window. The adapter comes from CARTIVO_ADAPTER (ui/adapter_choice.h),
// so the program's own command line stays free for its start modes.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/run_log.h"
#include "support/work_folder.h"
#include "ui/adapter_choice.h"
#include "ui/app_icon.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Cartivo");
  // The port test window too; and the desktop entry, for a shell that matches windows to it.
  QApplication::setWindowIcon(cartivo::AppIcon());
  QGuiApplication::setDesktopFileName("cartivo");

  std::string refusal;
  const std::string address = cartivo::WindowAdapterAddress(std::getenv("CARTIVO_ADAPTER"), refusal);
  if (!refusal.empty()) {
    std::fprintf(stderr, "cartivo: %s\n", refusal.c_str());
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
