#include "cli/cli_host.h"

#include <atomic>
#include <cstdio>
#include <iostream>

#include "cli/cli_report.h"
#include "link/session.h"
#include "support/atomic_output.h"
#include "support/log.h"
#include "support/platform.h"
#include "support/space_time.h"
#include "support/text_util.h"

namespace cartivo {

namespace {
// Set from the signal handler: a lock-free atomic store is safe there.
CancelToken gCancel;
std::atomic<int> gSignal{-1};  // a platform::StopSignal once one came
static_assert(std::atomic<int>::is_always_lock_free);
void OnStopSignal(platform::StopSignal signal) {
  gSignal = static_cast<int>(signal);
  gCancel.Cancel();
}
}  // namespace

CliHost::CliHost(bool assumeYes, bool quiet)
    : assumeYes_(assumeYes), quiet_(quiet), tty_(platform::IsTerminal(platform::StdStream::Error)) {
  // A closed terminal or a `kill` is a Stop like Ctrl-C: the engine ends at its
  // next poll and removes its temporary files, instead of dying in mid-frame.
  // A closed pipe (`cartivo-cli read ... | head -1`) too: the rest of the run
  // could only be lost, and its files must not be left half written. Any other
  // signal that ends the program removes its unfinished files first.
  platform::InstallStopHandlers(OnStopSignal, RemoveUnfinishedFiles);
}

std::string CliHost::StopText() const {
  switch (static_cast<platform::StopSignal>(gSignal.load())) {
    case platform::StopSignal::Terminate:
      return "Stopped (SIGTERM).";
    case platform::StopSignal::Hangup:
      return "Stopped (SIGHUP).";
    case platform::StopSignal::BrokenPipe:
      return "Stopped (SIGPIPE: the pipe it wrote to was closed).";
    case platform::StopSignal::Interrupt:
      break;
  }
  return "Stopped (Ctrl-C).";
}

CliHost::~CliHost() { FinishLine(); }

bool CliHost::Interrupted() const { return gCancel.Cancelled(); }

const CancelToken& CliHost::StopToken() { return gCancel; }

void CliHost::FinishLine() {
  if (lineOpen_) {
    std::fputc('\n', stderr);
    lineOpen_ = false;
  }
  SayPendingBox();
}

void CliHost::SayPendingBox() {
  if (pendingBox_.empty()) return;
  SayError(std::exchange(pendingBox_, {}), std::exchange(pendingCaption_, {}) + ": ");
}

namespace {
std::string Mebibytes(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1048576.0);
  return text;
}

// "Reading 1.5/8.0 MiB, 2345 KiB/s, 00:00:03.200 left" (the speed as the status
// texts give it); the format counts slots.
std::string ProgressLine(const ProgressEvent& e) {
  if (e.stage == Stage::FormatSlots) {
    return "Formatting slot " + std::to_string(e.done) + " of " + std::to_string(e.total);
  }
  std::string line = StageName(e.stage);
  if (e.total > 0) line += " " + Mebibytes(e.done) + "/" + Mebibytes(e.total) + " MiB";
  const std::string speed = SpeedText(e.done, e.elapsedDays);
  if (e.phase == Phase::Running && !speed.empty())
    line += ", " + speed + ", " + TimeText(e.remainDays) + " left";
  return line;
}
}  // namespace

void CliHost::Draw() {
  if (quiet_ || !tty_ || !running_) return;
  constexpr int kWidth = 30;
  const int filled = progress_ * kWidth / kProgressMax;
  std::string bar = "[" + std::string(static_cast<size_t>(filled), '#') +
                    std::string(static_cast<size_t>(kWidth - filled), '.') + "] ";
  std::fprintf(stderr, "\r\033[K%s%3d%% %s", bar.c_str(), progress_, ProgressLine(last_).c_str());
  std::fflush(stderr);
  lineOpen_ = true;
}

void CliHost::OnProgress(const ProgressEvent& event) {
  const std::string text = ProgressText(event);
  last_ = event;
  switch (event.phase) {
    case Phase::Start:
      running_ = true;
      if (quiet_) return;
      if (tty_) {
        Draw();
      } else if (!text.empty() && text != lastPrinted_) {
        // Without a terminal only the stage's start is said, not every step.
        SayPendingBox();
        std::fprintf(stderr, "%s\n", text.c_str());
        lastPrinted_ = text;
      }
      return;
    case Phase::Running:
      running_ = true;
      Draw();
      return;
    case Phase::Complete:
      // "Write complete.  Time used: ...": chatter, which --quiet drops.
      running_ = false;
      FinishLine();
      lastPrinted_ = text;
      if (!quiet_) std::fprintf(stderr, "%s\n", text.c_str());
      return;
  }
}

void CliHost::SetStatus(int panel, const std::string& text) {
  if (panel != kPanelOperation || text.empty()) return;
  // Progress comes as events; a text set here is a failure, its cause or a
  // flow's message: said even when quiet, and once (the steps after a failed
  // one meet the same lost adapter again).
  running_ = false;
  // The status says what the error box said, and more: said once, the longer way.
  if (!pendingBox_.empty() && text.starts_with(pendingBox_)) pendingBox_.clear();
  FinishLine();
  lastPrinted_ = text;
  if (holding_) {
    held_.push_back(text);
    return;
  }
  SayError(text);
}

void CliHost::ReleaseFailures(bool say) {
  holding_ = false;
  for (const auto& text : held_) {
    if (say) {
      SayError(text);
    } else {
      CountAsSaid(text);
    }
  }
  held_.clear();
}

void CliHost::SetProgress(int position) {
  if (position == progress_) return;
  progress_ = position;
  if (tty_) Draw();
}

namespace {
// The run log gets every question with its answer, and every message box.
int Logged(RunLog* log, const std::string& caption, const std::string& text, MsgButtons buttons, MsgIcon icon,
           int answer, const char* how = "") {
  if (!log) return answer;
  if (buttons != MsgButtons::Ok) {
    log->Info(caption + ": " + text + " " + (answer == kIdYes ? "yes" : "no") + how);
  } else if (icon == MsgIcon::Error || icon == MsgIcon::Warning || caption == "Error") {
    log->Error(caption + ": " + text);
  } else {
    log->Info(caption + ": " + text);
  }
  return answer;
}
}  // namespace

int CliHost::MsgBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon) {
  const int answer = AskOrTell(text, caption, buttons, icon);
  return Logged(Log(), caption, text, buttons, icon, answer,
                buttons != MsgButtons::Ok && assumeYes_ ? " (--yes)" : "");
}

int CliHost::AskOrTell(const std::string& text, const std::string& caption, MsgButtons buttons,
                       MsgIcon icon) {
  FinishLine();
  if (buttons == MsgButtons::Ok) {
    // A result ("Blank Check: OK!") goes with the results. A failure goes to stderr
    // once: the status line has often said it already. (The erase failure comes
    // with the information icon and the caption "Error".)
    if (icon == MsgIcon::Information && caption != "Error") {
      // With --json standard output carries the JSON answer only.
      if (!JsonReport()) {
        std::printf("%s: %s\n", caption.c_str(), text.c_str());
      } else if (!quiet_) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
      }
    } else {
      // Said with the next line, unless that line repeats it with its details.
      pendingBox_ = text;
      pendingCaption_ = caption;
    }
    return kIdOk;
  }
  if (assumeYes_) {
    if (!quiet_) std::fprintf(stderr, "%s: %s yes (--yes)\n", caption.c_str(), text.c_str());
    return kIdYes;
  }
  if (!platform::IsTerminal(platform::StdStream::Input)) {
    // The way out is said once per run, however many questions follow.
    std::fprintf(stderr, "%s: %s no%s\n", caption.c_str(), text.c_str(),
                 yesHintShown_ ? "" : " (not a terminal; pass --yes to confirm)");
    yesHintShown_ = true;
    return kIdNo;
  }
  std::fprintf(stderr, "%s: %s [y/N] ", caption.c_str(), text.c_str());
  std::string answer;
  if (!std::getline(std::cin, answer)) return kIdNo;
  return IsYesAnswer(answer) ? kIdYes : kIdNo;
}

void CliHost::OnFailure(const Failure& failure) {
  failureSaid_ = failure;
  PanelHost::OnFailure(failure);
}

void CliHost::Tell(const Outcome& outcome) {
  for (const Notice& notice : outcome.notices) {
    // A notice without a caption is the program's own: the window's caption.
    const std::string caption = notice.caption.empty() ? "Cartivo" : notice.caption;
    // A failure's status line may have said the box's text already, with its
    // details after it: the box said nothing more.
    const bool told = notice.icon != MsgIcon::Information || caption == "Error";
    if (told && SaidBefore(notice.text)) {
      Logged(Log(), caption, notice.text, MsgButtons::Ok, notice.icon, kIdOk);
      continue;
    }
    MsgBox(notice.text, caption, MsgButtons::Ok, notice.icon);
  }
}

void CliHost::Error(const std::string& text) {
  FinishLine();
  if (SayError(text) && Log()) Log()->Error(text);
}

void CliHost::OnCardWork(CardWork work, bool running) {
  const std::string caption = CardWorkText(work);
  if (running && !quiet_ && !tty_ && caption != lastPrinted_) {
    SayPendingBox();
    std::fprintf(stderr, "%s\n", caption.c_str());
    lastPrinted_ = caption;
  }
}

}  // namespace cartivo
