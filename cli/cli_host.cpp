#include "cli/cli_host.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "cli/cli_report.h"
#include "link/session.h"
#include "support/text_util.h"

namespace cartivo {

namespace {
std::atomic<bool> gInterrupted{false};
std::atomic<int> gSignal{0};
void OnStopSignal(int signal) {
  gSignal = signal;
  gInterrupted = true;
}
}  // namespace

CliHost::CliHost(bool assumeYes, bool quiet)
    : assumeYes_(assumeYes), quiet_(quiet), tty_(::isatty(STDERR_FILENO) == 1) {
  // A closed terminal or a `kill` is a Stop like Ctrl-C: the engine ends at its
  // next poll and removes its temporary files, instead of dying in mid-frame.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

std::string CliHost::StopText() const {
  switch (gSignal) {
    case SIGTERM:
      return "Stopped (SIGTERM).";
    case SIGHUP:
      return "Stopped (SIGHUP).";
    default:
      return "Stopped (Ctrl-C).";
  }
}

CliHost::~CliHost() { FinishLine(); }

bool CliHost::Interrupted() const { return gInterrupted; }

void CliHost::FinishLine() {
  if (lineOpen_) {
    std::fputc('\n', stderr);
    lineOpen_ = false;
  }
}

namespace {
// Running texts ("Now reading...", the format's slot counter) belong on the progress
// line; everything else (completion, errors) is a line of its own.
bool IsRunningText(const std::string& text) {
  return text.starts_with("Now ") ||
         (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos);
}
// "Write complete.  Time used: ..." and its kind: chatter, which --quiet drops.
bool IsCompletionText(const std::string& text) {
  return text.find(" complete.  Time used: ") != std::string::npos;
}
}  // namespace

void CliHost::Draw() {
  if (quiet_) return;
  const std::string& text = status_[kPanelOperation];
  if (tty_ && IsRunningText(text)) {
    constexpr int kWidth = 30;
    const int filled = progress_ * kWidth / kProgressMax;
    std::string bar = "[" + std::string(static_cast<size_t>(filled), '#') +
                      std::string(static_cast<size_t>(kWidth - filled), '.') + "] ";
    std::fprintf(stderr, "\r\033[K%s%3d%% %s", bar.c_str(), progress_, text.c_str());
    std::fflush(stderr);
    lineOpen_ = true;
  }
}

void CliHost::SetStatus(int panel, const std::string& text) {
  status_[panel] = text;
  if (panel != kPanelOperation || text.empty()) return;
  if (IsRunningText(text)) {
    if (quiet_) return;
    if (tty_) Draw();
    else if (text.starts_with("Now ") && text.find("Estimate") == std::string::npos && text != lastPrinted_) {
      std::fprintf(stderr, "%s\n", text.c_str());
      lastPrinted_ = text;
    }
    return;
  }
  FinishLine();
  lastPrinted_ = text;
  if (IsCompletionText(text)) {
    if (!quiet_) std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  // Everything else is a failure or its cause: said even when quiet, and once
  // (the steps after a failed one meet the same lost adapter again).
  SayError(text);
}

void CliHost::SetProgress(int position) {
  if (position == progress_) return;
  progress_ = position;
  if (tty_) Draw();
}

void CliHost::ProcessEvents() {
  // Ctrl-C is the Stop click: the running engine ends at its next poll.
  if (gInterrupted && session_ != nullptr) session_->Busy = false;
}

int CliHost::MsgBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                    MsgIcon icon) {
  FinishLine();
  if (buttons == MsgButtons::Ok) {
    // A result ("Blank Check: OK!") goes with the results. A failure goes to stderr
    // once: the status line has often said it already. (The erase failure comes
    // with the information icon and the caption "Error".)
    if (icon == MsgIcon::Information && caption != "Error") {
      std::printf("%s: %s\n", caption.c_str(), text.c_str());
    } else {
      SayError(text, caption + ": ");
    }
    return kIdOk;
  }
  if (assumeYes_) {
    if (!quiet_) std::fprintf(stderr, "%s: %s yes (--yes)\n", caption.c_str(), text.c_str());
    return kIdYes;
  }
  if (::isatty(STDIN_FILENO) != 1) {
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

void CliHost::ReadFileStarted(const std::string& path) {
  // A file written again starts over, as the file itself does.
  std::erase_if(readFiles_, [&](const auto& entry) { return entry.first == path; });
  readFiles_.emplace_back(path, StreamDigests());
}

void CliHost::ReadFileData(std::span<const uint8_t> bytes) {
  if (!readFiles_.empty()) readFiles_.back().second.Update(bytes);
}

void CliHost::Error(const std::string& text) {
  FinishLine();
  SayError(text);
}

void CliHost::ShowBusyPanel(const std::string& caption) {
  if (!quiet_ && !tty_ && caption != lastPrinted_) {
    std::fprintf(stderr, "%s\n", caption.c_str());
    lastPrinted_ = caption;
  }
}

}  // namespace cartivo
