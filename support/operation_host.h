// What an engine tells its front end while it runs: the window, the command
// line, or a test recorder. Engines report typed events (Report, Fail, Message);
// the status texts are made from them in support/status_text.cpp. Where and how
// they are shown is the front end's: support/panel_host.h puts them in two
// status panels, as the window and the command line do. How a job ended, the
// files it wrote and what to tell afterwards come back in its Outcome
// (support/outcome.h), not through here; nothing is read back from the host. A
// stop comes the other way, through the session's CancelToken, which the engines
// look at between blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "support/engine_events.h"
#include "support/outcome.h"
#include "support/status_text.h"

namespace cartivo {

class RunLog;
// The run log's side of the events below (support/log.cpp).
void ToLog(RunLog& log, const ProgressEvent& event);
void ToLog(RunLog& log, const Failure& failure);
void ToLog(RunLog& log, MessageLevel level, const std::string& text);

constexpr int kProgressMax = 100;

class OperationHost {
 public:
  virtual ~OperationHost() = default;

  // ---- From the engines ----
  void Report(const ProgressEvent& event) {
    if (log_) ToLog(*log_, event);
    OnProgress(event);
  }
  // Shows a failure as it happens; the flows hand it back in their Outcome too.
  void Fail(const Failure& failure) {
    if (log_) ToLog(*log_, failure);
    OnFailure(failure);
  }
  // The chip was identified again: known or not.
  void ReportDevice(bool chipKnown) { OnDevice(chipKnown); }
  // The adapter answered: what a front end showed of an earlier link failure is over.
  void ReportAnswered() { OnAnswered(); }
  // A message of a flow's own, told as it happens.
  void Message(MessageLevel level, const std::string& text) {
    if (log_) ToLog(*log_, level, text);
    OnMessage(level, text);
  }
  // The run's log (support/log.h), fed from the events above; none by default.
  void SetLog(std::shared_ptr<RunLog> log) { log_ = std::move(log); }
  RunLog* Log() const { return log_.get(); }

  // ---- How a front end shows them (support/panel_host.h: as status panel texts) ----
  virtual void OnProgress(const ProgressEvent& event) = 0;
  virtual void OnFailure(const Failure& failure) = 0;
  virtual void OnMessage(MessageLevel level, const std::string& text) = 0;
  virtual void OnDevice(bool chipKnown) = 0;
  virtual void OnAnswered() = 0;
  // Work on the card that keeps its list from being read meanwhile begins
  // (`running`) or ends: a front end may cover the list ("Now loading...").
  virtual void OnCardWork(CardWork work, bool running) = 0;

  // The bar's position, 0 to kProgressMax; engines never read it back.
  virtual void SetProgress(int position) = 0;
  // Called by the engines between two blocks, just before they look at the
  // session's cancel token. Nothing to do for a front end whose engines run on
  // a thread of their own; a test may act there as if the user clicked.
  virtual void BetweenBlocks() {}
  // A stop asked of the program other than through the session's cancel token
  // (a test's); the engines treat it like the token.
  virtual bool StopRequested() const { return false; }
  // The one question: yes or no, true for yes. Every question the program asks
  // destroys something when answered yes, so a front end that has a default
  // button makes it No, and Return never destroys. The engines ask nothing of
  // their own today (what they have to say comes back in their Outcome); the
  // front ends ask here before a job starts.
  virtual bool Ask(const Question& question) = 0;

  // A long operation begins (`stoppable`: the user may stop it) and ends; its end
  // steps follow. A front end shows it as it does (the window locks itself and
  // makes the button that started it the operation's Stop).
  virtual void BeginOperation(OperationKind /*operation*/, bool /*stoppable*/) {}
  virtual void OperationEnded(OperationKind /*operation*/) {}

  // Notifications about session state; front ends that mirror it in widgets override them.
  virtual void ConnectionChanged(bool /*connected*/) {}
  virtual void DeviceStateChanged() {}
  virtual void CardListChanged() {}

 private:
  std::shared_ptr<RunLog> log_;
};

// Tells the host of a piece of card work for as long as it lasts, on every way out.
class CardWorkScope {
 public:
  CardWorkScope(OperationHost& host, CardWork work) : host_(host), work_(work) {
    host_.OnCardWork(work_, true);
  }
  ~CardWorkScope() { host_.OnCardWork(work_, false); }
  CardWorkScope(const CardWorkScope&) = delete;
  CardWorkScope& operator=(const CardWorkScope&) = delete;

 private:
  OperationHost& host_;
  CardWork work_;
};

}  // namespace cartivo
