// The terminal front end of the engines: on a terminal a progress bar with the
// stage, bytes, speed and time left, drawn from the engines' progress events;
// plain status lines otherwise; questions asked on the terminal or answered by
// --yes; Ctrl-C sets the cancel token, which is Stop.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/panel_host.h"

namespace cartivo {

class Session;

class CliHost : public PanelHost {
 public:
  CliHost(bool assumeYes, bool quiet);
  ~CliHost() override;

  void SetSession(Session* session) { session_ = session; }

  void OnProgress(const ProgressEvent& event) override;
  void SetStatus(int panel, const std::string& text) override;
  void SetProgress(int position) override;
  // A message box on the terminal: a result or a failure told, or a yes/no
  // question asked (answered by --yes, No when there is no terminal); logged.
  int MsgBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon);
  bool Ask(const Question& question) override {
    return MsgBox(question.text, question.caption, MsgButtons::YesNo, question.icon) == kIdYes;
  }
  // Without a terminal, says what covers the list: "Now loading...".
  void OnCardWork(CardWork work, bool running) override;
  void OnFailure(const Failure& failure) override;

  // The notices of a flow's outcome, in order, as its message boxes: a result on
  // standard output, a failure on stderr once (not again when a line said it with its details).
  void Tell(const Outcome& outcome);
  // The last failure reported to this run, said or held back (kind None before the first).
  const Failure& FailureSaid() const { return failureSaid_; }

  // True once Ctrl-C was pressed (or SIGTERM, SIGHUP or SIGPIPE came) during this run.
  bool Interrupted() const;
  // Set by Ctrl-C, SIGTERM, SIGHUP and SIGPIPE: the session's cancel token.
  static const CancelToken& StopToken();
  // "Stopped (Ctrl-C)." or the signal that stopped the run.
  std::string StopText() const;
  // Ends a progress line so that later output starts on a fresh line.
  void FinishLine();
  // An error line on stderr, once per run and even when quiet (see SayError).
  void Error(const std::string& text);
  // From now on failure texts are kept back instead of said, until ReleaseFailures:
  // a card that does not answer is then told on one line with its cause.
  void HoldFailures() { holding_ = true; }
  // Ends the hold: says the texts held, in order (or, `say` false, only counts
  // them as said: another line names them).
  void ReleaseFailures(bool say);
  // --quiet: no progress and no chatter, only results, warnings and errors.
  bool Quiet() const { return quiet_; }

 private:
  void Draw();
  void SayPendingBox();
  // The message box on the terminal; MsgBox logs what it asked or told and the answer.
  int AskOrTell(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon);

  Session* session_ = nullptr;
  bool assumeYes_;
  bool quiet_;
  bool tty_;
  bool lineOpen_ = false;
  bool running_ = false;  // a stage is under way: the bar may be drawn
  ProgressEvent last_;
  bool yesHintShown_ = false;
  int progress_ = 0;
  std::string lastPrinted_;
  Failure failureSaid_;
  bool holding_ = false;
  // An error box not said yet (see AskOrTell), with its caption.
  std::string pendingBox_;
  std::string pendingCaption_;
  std::vector<std::string> held_;
};

}  // namespace cartivo
