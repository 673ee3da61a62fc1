#include "ui/operation_runner.h"

#include <QMetaObject>

namespace cartivo {

OperationRunner::~OperationRunner() { Shutdown(); }

bool OperationRunner::Start(Kind kind, std::function<void()> job) {
  if (running_) return false;
  if (thread_.joinable()) thread_.join();
  running_ = true;
  kind_ = kind;
  cancel_.Reset();
  thread_ = std::thread([this, job = std::move(job)] {
    job();
    // Queued behind everything the job posted to the window's thread.
    QMetaObject::invokeMethod(this, [this] { Finish(); }, Qt::QueuedConnection);
  });
  return true;
}

void OperationRunner::Finish() {
  if (thread_.joinable()) thread_.join();
  running_ = false;
  emit finished(kind_);
}

void OperationRunner::Shutdown() {
  cancel_.Cancel();
  if (thread_.joinable()) thread_.join();
  running_ = false;
}

}  // namespace cartivo
