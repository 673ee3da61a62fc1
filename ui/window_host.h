// The window's side of the engines' seam. The engines run on the runner's
// thread (ui/operation_runner.h): every call that shows something reaches the
// controller (ui/window_controller.h) on the window's thread, which tells the
// window's parts, in the order it was made, except that a status text or a
// bar position still on its way is overtaken by the newest; a question waits
// there for the user's answer. On the window's own thread everything happens at once.
// Status texts and the bar travel at most about sixty times a second, as fast
// as a screen shows them: a fast job's hundred steps then cost the window a
// few trips, not a hundred, and a job on a real adapter sees every step.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/panel_host.h"

namespace cartivo {

class WindowController;

// The failures a job reported as it ran (its end steps' too); what it wrote and
// what it has to tell come back in its Outcome.
struct JobRecord {
  std::vector<Failure> failures;
};

class WindowHost : public PanelHost {
 public:
  explicit WindowHost(WindowController& controller) : controller_(controller) {}

  void SetStatus(int panel, const std::string& text) override;
  std::string Status(int panel) const;
  void SetProgress(int position) override;
  // The bar's position as the job set it last (it may still be on its way to the window).
  int Progress() const { return progress_; }
  // From either thread; from the job's, it waits for the window's answer.
  bool Ask(const Question& question) override;
  // Covers the card list with what runs ("Now loading...") and uncovers it.
  void OnCardWork(CardWork work, bool running) override;
  void BeginOperation(OperationKind operation, bool stoppable) override;
  void OperationEnded(OperationKind operation) override;
  void ConnectionChanged(bool connected) override;
  void DeviceStateChanged() override;
  void CardListChanged() override;
  void OnFailure(const Failure& failure) override;
  // A completion text ("Write complete.  Time used: ...") stays in view until the
  // next operation's texts replace it; the identification that ends every
  // operation empties only what is not one (an old error of the link).
  void OnProgress(const ProgressEvent& event) override;
  void OnAnswered() override;

  // After a quick format that ended well: its completion text with the time the
  // format took (the header slots cleared), kept like the engines' own.
  void TellFormatComplete();

  // What the job about to start tells and writes is recorded from here on.
  void StartRecord();
  // The record since StartRecord; read once the job has ended.
  JobRecord Record() const;

  // Runs `step` on the window's thread: now when called there, else queued,
  // behind the status texts and bar position changed before it.
  void Post(std::function<void()> step);
  // Shows at once the status texts and bar position still on their way (from the window's thread).
  void DeliverNow();
  // The window is going away: a question still to come gets its default answer.
  void Abandon() { abandoned_ = true; }

 private:
  // What changed since it was last taken: status texts, and the bar's position.
  // Each of the three slots (the two panels, then the bar) carries the number of
  // its last change, so that an older value on its way never covers a newer one
  // the window already shows (a trip's timer may come before a queued event).
  static constexpr int kBarSlot = 2;
  struct Changes {
    bool status[2] = {false, false};
    std::string texts[2];
    bool progress = false;
    int position = 0;
    uint64_t stamp[3] = {};
  };
  Changes TakeChanges();
  void Show(const Changes& changes);
  // On the window's thread: whether `slot` of `changes` is newer than what it shows (and now shown).
  bool Newer(const Changes& changes, int slot);
  // The changed status texts and bar position to the window: now on its thread, else in one trip.
  void SendChanges();
  // On the window's thread: a trip leaves once the last one is kTripGap old.
  void TripArrived();
  void DeliverTrip();
  static constexpr std::chrono::milliseconds kTripGap{16};
  WindowController& controller_;
  mutable std::mutex mutex_;
  std::string status_[2];
  // What changed since the last trip to the window's thread: under mutex_.
  bool statusChanged_[2] = {false, false};
  bool progressChanged_ = false;
  uint64_t changes_ = 0;    // under mutex_: changes counted so far
  uint64_t stamp_[3] = {};  // under mutex_: the number of each slot's last change
  uint64_t shown_[3] = {};  // the window's thread: the number of what each slot shows
  std::atomic<int> progress_{0};
  // One trip at a time carries every status text and the bar's position that
  // changed meanwhile, each as it is when the trip arrives.
  std::atomic<bool> tripOnItsWay_{false};
  std::chrono::steady_clock::time_point lastTrip_;  // the window's thread only
  std::atomic<bool> abandoned_{false};
  JobRecord record_;  // under mutex_
  std::string kept_;  // under mutex_: the completion text shown last, "" when none
  // The quick format's clock, from the list's covering to its uncovering; the job's thread only.
  bool formatting_ = false;
  std::chrono::steady_clock::time_point formatStart_;
  double formatDays_ = -1;
};

}  // namespace cartivo
