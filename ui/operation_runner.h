// Runs the window's work with the adapter on a thread of its own, one job at a
// time, so that the window's event loop never waits for the card and never
// runs an engine inside itself. While a job runs the link is the job's; the
// window starts nothing else, and learns of the job's end through `finished`,
// which comes after every event the job posted to the window. The thread is
// made for the first job and waits for the next one until the runner shuts
// down: a job starts at once, on a thread the system has already placed.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "support/engine_events.h"

namespace cartivo {

class OperationRunner : public QObject {
  Q_OBJECT

 public:
  // An operation has its button, Stop and the end steps; a listing shows
  // "Now loading..."; a quick job (identifying the chip, SetPage) only holds the link.
  enum class Kind { Operation, Listing, Quick };

  OperationRunner() = default;
  // Asks a running job to stop and waits for it.
  ~OperationRunner() override;
  OperationRunner(const OperationRunner&) = delete;
  OperationRunner& operator=(const OperationRunner&) = delete;

  // From the window's thread. False (and nothing runs) while a job runs.
  bool Start(Kind kind, std::function<void()> job);
  bool Running() const { return running_; }
  Kind RunningKind() const { return kind_; }
  // Stop: the job's engine ends at its next block, then runs its end steps. A
  // stop belongs to the operation it stops: once that has ended (OperationEnded)
  // a Stop is too late and stops nothing, not even the end steps.
  void Cancel();
  // From the job's thread, when its operation has ended: the stop asked of it is
  // spent, and the end steps (the listing, the identification) run whole, so that
  // a stopped write leaves a listing the next write can go by.
  void OperationEnded();
  // The running or last job was asked to stop while its operation ran.
  bool StopAsked() const { return stopAsked_; }
  // The token the session's engines look at.
  const CancelToken& Token() const { return cancel_; }
  // Cancels a running job, waits for it and ends the thread; its end is not told
  // (`finished`), and a job started afterwards runs on a new thread.
  void Shutdown();

 signals:
  void finished(cartivo::OperationRunner::Kind kind);

 private:
  // The end of the job numbered `job`: told unless a shutdown came first.
  void Finish(uint64_t job);
  // The job thread: runs each job handed to it until the runner shuts down.
  void Serve();

  std::thread thread_;
  std::mutex jobMutex_;
  std::condition_variable jobHanded_;
  std::function<void()> next_;  // under jobMutex_: the job handed over, not yet begun
  uint64_t nextNumber_ = 0;     // under jobMutex_: its number
  uint64_t job_ = 0;            // the window's thread: the number of the job last started
  bool quit_ = false;           // under jobMutex_
  CancelToken cancel_;
  std::mutex stopMutex_;    // Cancel against OperationEnded
  bool stoppable_ = false;  // the running job's operation has not ended yet
  std::atomic<bool> stopAsked_{false};
  bool running_ = false;
  Kind kind_ = Kind::Quick;
};

}  // namespace cartivo
