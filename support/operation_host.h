// What an engine may ask of its front end: the window, the command line, or a
// test recorder. Engines report typed events (Report, Fail); the status texts
// are made from them in support/status_text.cpp, and a front end that shows
// them otherwise overrides OnProgress / OnFailure. A stop comes the other way,
// through the session's CancelToken, which the engines look at between blocks.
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

// Status bar panels: 0 carries the connection text, 1 the running operation's text.
constexpr int kPanelDevice = 0;
constexpr int kPanelOperation = 1;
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
  // The adapter answered: whatever the operation's panel said is over.
  void ReportAnswered() { OnAnswered(); }
  // A message of a flow's own, shown in the operation's panel.
  void Message(MessageLevel level, const std::string& text) {
    if (log_) ToLog(*log_, level, text);
    OnMessage(level, text);
  }
  // The run's log (support/log.h), fed from the events above; none by default.
  void SetLog(std::shared_ptr<RunLog> log) { log_ = std::move(log); }
  RunLog* Log() const { return log_.get(); }

  // ---- How a front end shows them; by default the composed text in panel 1 ----
  virtual void OnProgress(const ProgressEvent& event) { SetStatus(kPanelOperation, ProgressText(event)); }
  virtual void OnFailure(const Failure& failure) { SetStatus(kPanelOperation, FailureText(failure)); }
  virtual void OnMessage(MessageLevel /*level*/, const std::string& text) { SetStatus(kPanelOperation, text); }
  virtual void OnDevice(bool chipKnown) { SetStatus(kPanelDevice, DeviceText(chipKnown)); }
  virtual void OnAnswered() { SetStatus(kPanelOperation, ""); }

  virtual void SetStatus(int panel, const std::string& text) = 0;
  virtual std::string Status(int panel) const = 0;
  // Puts back a text that was shown already and replaced since (the chip's
  // identification at the end of an operation empties the panel); a front end
  // that prints its texts does not print it twice.
  virtual void RestoreStatus(int panel, const std::string& text) { SetStatus(panel, text); }
  virtual void SetProgress(int position) = 0;
  virtual int Progress() const = 0;
  // Called by the engines between two blocks, just before they look at the
  // session's cancel token. Nothing to do for a front end whose engines run on
  // a thread of their own; a test may act there as if the user clicked.
  virtual void BetweenBlocks() {}
  // A stop asked of the program other than through the session's cancel token
  // (a test's); the engines treat it like the token.
  virtual bool StopRequested() const { return false; }
  virtual int MsgBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                     MsgIcon icon) = 0;
  // A yes/no question whose yes destroys something: a front end that has a default
  // button makes it No, so that Return never destroys. Answers as MsgBox does.
  virtual int AskToDestroy(const std::string& text, const std::string& caption, MsgIcon icon) {
    return MsgBox(text, caption, MsgButtons::YesNo, icon);
  }
  // The one yes/no question of a job or a front end: true for yes. Return
  // answers No: every question the program asks destroys something when yes.
  virtual bool Ask(const Question& question) {
    return AskToDestroy(question.text, question.caption, question.icon) == kIdYes;
  }
  // The "Now loading..." / "Now formatting..." panel over the card list.
  virtual void ShowBusyPanel(const std::string& caption) = 0;
  virtual void HideBusyPanel() = 0;

  // The two halves of a long operation's look: lock the window, disable the action
  // buttons and (when stoppable) turn the operation's button into its Stop button;
  // then undo it.
  virtual void BeginOperation(OperationKind /*operation*/, bool /*stoppable*/) {}
  virtual void OperationEnded(OperationKind /*operation*/) {}

  // Notifications about session state; front ends that mirror it in widgets override them.
  virtual void ConnectionChanged(bool /*connected*/) {}
  virtual void DeviceStateChanged() {}
  virtual void CardListChanged() {}
  // The main window's caption, quoted by some message boxes and replaced on a failed open.
  virtual std::string Caption() const { return "Cartivo"; }
  virtual void SetCaption(const std::string& /*caption*/) {}

 private:
  std::shared_ptr<RunLog> log_;
};

}  // namespace cartivo
