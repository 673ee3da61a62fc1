#include "ui/operation_runner.h"

#include <QMetaObject>
#include <utility>

namespace cartivo {

OperationRunner::~OperationRunner() { Shutdown(); }

bool OperationRunner::Start(Kind kind, std::function<void()> job) {
  if (running_) return false;
  running_ = true;
  kind_ = kind;
  {
    const std::lock_guard lock(stopMutex_);
    cancel_.Reset();  // each job starts with a stop of its own
    stoppable_ = true;
    stopAsked_ = false;
  }
  {
    const std::lock_guard lock(jobMutex_);
    next_ = std::move(job);
    nextNumber_ = ++job_;
    quit_ = false;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
  jobHanded_.notify_one();
  return true;
}

void OperationRunner::Serve() {
  for (;;) {
    std::function<void()> job;
    uint64_t number = 0;
    {
      std::unique_lock lock(jobMutex_);
      jobHanded_.wait(lock, [this] { return quit_ || next_; });
      // A job handed over before the shutdown still runs (stopped at its first block).
      if (!next_) return;
      job = std::exchange(next_, nullptr);
      number = nextNumber_;
    }
    job();
    // Queued behind everything the job posted to the window's thread.
    QMetaObject::invokeMethod(
        this, [this, number] { Finish(number); }, Qt::QueuedConnection);
  }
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

void OperationRunner::Finish(uint64_t job) {
  if (job != job_ || !running_) return;  // a job that ended under a shutdown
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
  {
    const std::lock_guard lock(jobMutex_);
    quit_ = true;
  }
  jobHanded_.notify_one();
  if (thread_.joinable()) thread_.join();
  running_ = false;
}

}  // namespace cartivo
