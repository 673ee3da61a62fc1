#include "ui/operation_runner.h"

#include <QMetaObject>

namespace cartivo {

OperationRunner::~OperationRunner() { Shutdown(); }

bool OperationRunner::Start(Kind kind, std::function<void()> job) {
  if (running_) return false;
  if (thread_.joinable()) thread_.join();
  running_ = true;
  kind_ = kind;
  {
    const std::lock_guard lock(stopMutex_);
    cancel_.Reset();  // each job starts with a stop of its own
    stoppable_ = true;
    stopAsked_ = false;
  }
  thread_ = std::thread([this, job = std::move(job)] {
    job();
    // Queued behind everything the job posted to the window's thread.
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
  });
  return true;
}

void OperationRunner::Cancel() {
  const std::lock_guard lock(stopMutex_);
  if (!stoppable_) return;
  cancel_.Cancel();
  stopAsked_ = true;
}

void OperationRunner::OperationEnded() {
  const std::lock_guard lock(stopMutex_);
  if (!stoppable_) return;  // ended already, or the window is going away
  stoppable_ = false;
  cancel_.Reset();
}

void OperationRunner::Finish() {
  if (thread_.joinable()) thread_.join();
  running_ = false;
  emit finished(kind_);
}

void OperationRunner::Shutdown() {
  {
    // The window is going: whatever runs ends at its next block, end steps included.
    const std::lock_guard lock(stopMutex_);
    stoppable_ = false;
    cancel_.Cancel();
  }
  if (thread_.joinable()) thread_.join();
  running_ = false;
}

}  // namespace cartivo
