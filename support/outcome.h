// How a job of the engines ended, handed back to the front end that started it:
// done, stopped or failed (with the failure), the files it wrote with their
// checksums, and the notices to show once it is over. A front end shows the
// notices in order: the window as message boxes, the command line on its streams.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/digests.h"
#include "support/engine_events.h"

namespace cartivo {

enum class Ending {
  Done,
  Stopped,  // the user's Stop, Ctrl-C or a signal ended it
  Failed,   // `failure` says why, when a failure was reported
};

// Something to tell the user once the job is over, as the box would tell it.
struct Notice {
  MessageLevel level = MessageLevel::Info;
  std::string caption;
  std::string text;
  MsgIcon icon = MsgIcon::Information;
  bool operator==(const Notice&) const = default;
};

// A yes/no question. Every one the program asks of a job is about destroying
// something (games, the chip's contents, save RAM, a file): No is the safe answer.
struct Question {
  std::string text;
  std::string caption;
  MsgIcon icon = MsgIcon::Question;
  bool Asked() const { return !text.empty(); }
};

// A file the job wrote and put in place (a read that breaks off adds none).
struct MadeFile {
  std::string path;
  Digests digests;
};

struct Outcome {
  Ending ending = Ending::Done;
  Failure failure;  // the failure that ended the job; kind None when there was none
  std::vector<MadeFile> files;
  std::vector<Notice> notices;

  bool Done() const { return ending == Ending::Done; }
  explicit operator bool() const { return Done(); }

  // Ends the job as failed, with `why` when it is known.
  Outcome& Fail(const Failure& why = {}) {
    ending = Ending::Failed;
    if (why.kind != FailKind::None) failure = why;
    return *this;
  }
  Outcome& Stop(const Failure& why = {}) {
    ending = Ending::Stopped;
    if (why.kind != FailKind::None) failure = why;
    return *this;
  }
  void Notify(MessageLevel level, std::string caption, std::string text, MsgIcon icon) {
    notices.push_back({level, std::move(caption), std::move(text), icon});
  }
  // A step's outcome joins the job's: its files and notices are added, and a step
  // that did not end well ends the job the same way.
  Outcome& Take(Outcome step) {
    for (auto& file : step.files) {
      // A file written again counts once, as it is now.
      std::erase_if(files, [&](const MadeFile& made) { return made.path == file.path; });
      files.push_back(std::move(file));
    }
    for (auto& notice : step.notices) notices.push_back(std::move(notice));
    if (!step.Done()) {
      ending = step.ending;
      failure = step.failure;
    }
    return *this;
  }
};

}  // namespace cartivo
