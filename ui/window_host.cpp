/*
 * Carries what a job reports on its own thread over to the controller's signals on the window's
 * thread. Status texts and the bar are stored under mutex_ with a change number, then fetched
 * either by a delayed trip (SendChanges, TripArrived, DeliverTrip) or by the next Post, which
 * takes them along. Both ways end in Show, where the numbers decide what is still new. Other
 * events are queued as closures holding copies, and Ask alone makes the job wait for a result.
 */
#include "ui/window_host.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <utility>

#include "support/space_time.h"
#include "ui/card_view.h"
#include "ui/window_controller.h"

namespace cartivo {

void WindowHost::Post(std::function<void()> step) {
  if (QThread::currentThread() == controller_.thread()) {
    step();
    return;
  }
  // What changed before this step goes with it, ahead of it: a trip waiting for
  // its time must not come after an operation's end or a question.
  QMetaObject::invokeMethod(
      &controller_,
      [this, changes = TakeChanges(), step = std::move(step)] {
        Show(changes);
        step();
      },
      Qt::QueuedConnection);
}

void WindowHost::SetStatus(int panel, const std::string& text) {
  {
    const std::lock_guard lock(mutex_);
    status_[panel] = text;
    statusChanged_[panel] = true;
    // One counter numbers the changes of all slots and starts at 1, so the first change already
    // beats the 0 in shown_.
    stamp_[panel] = ++changes_;
  }
  // Called with mutex_ released: on the window's thread this goes straight on to TakeChanges,
  // which locks it again.
  SendChanges();
}

std::string WindowHost::Status(int panel) const {
  const std::lock_guard lock(mutex_);
  return status_[panel];
}

void WindowHost::SetProgress(int position) {
  // Only a move is worth a trip to the window (a look first: most blocks move nothing).
  if (progress_.load(std::memory_order_relaxed) == position) return;
  {
    const std::lock_guard lock(mutex_);
    progress_ = position;
    progressChanged_ = true;
    stamp_[kBarSlot] = ++changes_;
  }
  SendChanges();
}

void WindowHost::SendChanges() {
  if (QThread::currentThread() == controller_.thread()) {
    DeliverNow();
    return;
  }
  // The first change starts the trip; later ones only set their flags and ride along, since the
  // values are read on arrival.
  if (tripOnItsWay_.exchange(true)) return;
  QMetaObject::invokeMethod(
      &controller_, [this] { TripArrived(); }, Qt::QueuedConnection);
}

void WindowHost::TripArrived() {
  // With a gap of 16 ms, a trip arriving 10 ms after the last waits 6 more, while one arriving
  // after 20 ms gets -4 and delivers at once. The wait is rounded up to whole milliseconds so the
  // timer never shortens the gap.
  const auto wait = lastTrip_ + kTripGap - std::chrono::steady_clock::now();
  if (wait <= std::chrono::steady_clock::duration::zero()) {
    DeliverTrip();
    return;
  }
  // The controller's going takes the timer with it.
  QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(wait), &controller_,
                     [this] { DeliverTrip(); });
}

void WindowHost::DeliverTrip() {
  // Cleared before the changes are taken: one made meanwhile sends a trip of its own.
  tripOnItsWay_ = false;
  lastTrip_ = std::chrono::steady_clock::now();
  DeliverNow();
}

void WindowHost::DeliverNow() { Show(TakeChanges()); }

// Hands out each change once: the flags are cleared under the same lock that copies the values, so
// a trip arriving after a Post finds nothing left to show. Position and numbers are copied
// regardless, but count only where a flag is set.
WindowHost::Changes WindowHost::TakeChanges() {
  Changes changes;
  const std::lock_guard lock(mutex_);
  for (int panel = 0; panel < 2; ++panel) {
    changes.status[panel] = std::exchange(statusChanged_[panel], false);
    if (changes.status[panel]) changes.texts[panel] = status_[panel];
  }
  changes.progress = std::exchange(progressChanged_, false);
  changes.position = progress_;
  std::copy(std::begin(stamp_), std::end(stamp_), std::begin(changes.stamp));
  return changes;
}

bool WindowHost::Newer(const Changes& changes, int slot) {
  // If a queued step carries text number 5 and a trip has already shown number 6, then 5 <= 6 and
  // the older text is dropped.
  if (changes.stamp[slot] <= shown_[slot]) return false;
  // Marked before the signal goes out, so a status set by a slot during the emit is compared with
  // the right number.
  shown_[slot] = changes.stamp[slot];
  return true;
}

void WindowHost::Show(const Changes& changes) {
  for (int panel = 0; panel < 2; ++panel) {
    if (changes.status[panel] && Newer(changes, panel)) {
      emit controller_.statusChanged(panel, QString::fromStdString(changes.texts[panel]));
    }
  }
  if (changes.progress && Newer(changes, kBarSlot)) emit controller_.progressChanged(changes.position);
}

bool WindowHost::Ask(const Question& question) {
  if (QThread::currentThread() == controller_.thread()) return controller_.AskNow(question);
  // From the job's thread: the box opens on the window's, and the job waits for the answer.
  struct Answer {
    std::mutex mutex;
    std::condition_variable given;
    bool ready = false;
    bool yes = false;
  };
  // Shared, because a job that gives up on a closing window leaves while the queued step may still
  // write its answer.
  const auto answer = std::make_shared<Answer>();
  Post([this, answer, question] {
    // Asked before locking, so the waiting job can still wake and look at abandoned_ while the box
    // is open.
    const bool yes = controller_.AskNow(question);
    const std::lock_guard lock(answer->mutex);
    answer->ready = true;
    answer->yes = yes;
    answer->given.notify_all();
  });
  std::unique_lock lock(answer->mutex);
  while (!answer->ready) {
    // A window closing under the job answers no more: the safe answer then.
    if (abandoned_) return false;
    // Abandon only sets a flag and wakes nobody, hence the short waits; ready is tested again
    // after each one.
    answer->given.wait_for(lock, std::chrono::milliseconds(50));
  }
  return answer->yes;
}

void WindowHost::OnProgress(const ProgressEvent& event) {
  const std::string text = ProgressText(event);
  if (event.phase == Phase::Complete && !text.empty()) {
    const std::lock_guard lock(mutex_);
    kept_ = text;
  }
  SetStatus(kPanelOperation, text);
}

void WindowHost::OnAnswered() {
  {
    const std::lock_guard lock(mutex_);
    // The kept text is spared only while it still stands in the panel; once another text has
    // replaced it, the panel is emptied as usual.
    if (!kept_.empty() && status_[kPanelOperation] == kept_) return;
  }
  SetStatus(kPanelOperation, "");
}

void WindowHost::TellFormatComplete() {
  // Negative means that no format has been timed to its end since the last one began.
  if (formatDays_ < 0) return;
  const std::string text = "Format complete.  Time used: " + TimeText(formatDays_);
  {
    const std::lock_guard lock(mutex_);
    kept_ = text;
  }
  SetStatus(kPanelOperation, text);
}

void WindowHost::OnCardWork(CardWork work, bool running) {
  if (!running) {
    // Only the end of a format sets the time; the end of other card work leaves it alone.
    if (std::exchange(formatting_, false)) {
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - formatStart_;
      // TimeText is given days: 43.2 seconds become 0.0005.
      formatDays_ = took.count() / 86'400.0;
    }
    Post([this] { emit controller_.cardWorkChanged({}); });
    return;
  }
  if (work == CardWork::Formatting) {
    formatting_ = true;
    formatStart_ = std::chrono::steady_clock::now();
    formatDays_ = -1;
  }
  Post([this, shown = QString::fromStdString(CardWorkText(work))] {
    emit controller_.cardWorkChanged(shown);
  });
}

void WindowHost::BeginOperation(OperationKind operation, bool stoppable) {
  Post([this, operation, stoppable] { emit controller_.operationBegan(operation, stoppable); });
}

void WindowHost::OperationEnded(OperationKind operation) {
  // The operation is over: a Stop asked of it does not reach the end steps that follow.
  controller_.runner_.OperationEnded();
  Post([this, operation] { emit controller_.operationEnded(operation); });
}

void WindowHost::ConnectionChanged(bool connected) {
  // The session is read here, on the calling thread, so the window gets its state as of this call.
  Post([this, connected, opened = OpenStateOf(controller_.GetSession())] {
    emit controller_.connectionChanged(connected, opened);
  });
}

void WindowHost::DeviceStateChanged() {
  // The view is likewise built before queuing; the flag tells the controller whether the card list
  // changed too.
  Post([this, view = ViewOf(controller_.GetSession())] { controller_.TakeView(view, false); });
}

void WindowHost::CardListChanged() {
  Post([this, view = ViewOf(controller_.GetSession())] { controller_.TakeView(view, true); });
}

void WindowHost::OnFailure(const Failure& failure) {
  {
    const std::lock_guard lock(mutex_);
    record_.failures.push_back(failure);
  }
  // Runs after mutex_ is released, as a status set from there would lock it again.
  PanelHost::OnFailure(failure);
}

void WindowHost::StartRecord() {
  const std::lock_guard lock(mutex_);
  record_ = {};
}

JobRecord WindowHost::Record() const {
  const std::lock_guard lock(mutex_);
  return record_;
}

}  // namespace cartivo
