#include "link/run_log.h"

#include <memory>

#include "link/usb_link.h"
#include "support/operation_host.h"
#include "support/platform.h"
#include "support/version.h"

namespace cartivo {

namespace {

// "cartivo-cli 0.1.0.1, libusb 1.0.26, Linux 6.1.0-18-amd64 x86_64"
std::string Heading(const std::string& program) {
  std::string text = program + " " + VersionText() + ", libusb " + LibusbVersionText();
  if (const std::string system = platform::SystemName(); !system.empty()) text += ", " + system;
  return text;
}

// False with `error` set when the heading, the log's first line, cannot be written:
// a log that loses its lines from the start is no log.
bool Attach(OperationHost& host, std::unique_ptr<RunLog> log, const std::string& program,
            std::string* error) {
  log->SetCauseNamer(LibusbErrorName);
  log->Info(Heading(program));
  if (!log->FirstLineWritten(error)) return false;
  host.SetLog(std::move(log));
  return true;
}

}  // namespace

std::string StartRunLog(OperationHost& host, const std::string& workFolder, const std::string& program,
                        std::string* error) {
  if (workFolder.empty()) {
    if (error) *error = "there is no work folder";
    return "";
  }
  std::unique_ptr<RunLog> log = OpenRunLog(workFolder, error);
  if (!log) return "";
  const std::string path = log->Path();
  return Attach(host, std::move(log), program, error) ? path : "";
}

bool StartCommandLog(OperationHost& host, const std::string& file, LineMirror mirror,
                     const std::string& program, std::string* error) {
  if (file.empty() && !mirror) return true;  // asked for no log
  std::unique_ptr<RunLog> log =
      file.empty() ? RunLog::MirrorOnly(std::move(mirror)) : RunLog::Open(file, std::move(mirror), error);
  return log && Attach(host, std::move(log), program, error);
}

}  // namespace cartivo
