#include "ops/read_engine.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "link/link.h"
#include "link/session.h"
#include "ops/log_text.h"
#include "ops/progress.h"
#include "support/atomic_output.h"
#include "support/digests.h"
#include "support/file_util.h"
#include "support/log.h"

namespace cartivo {

namespace {

// What a read that did not finish left at its target.
std::string Unfinished(const AtomicOutput& out, const std::string& path) {
  if (out.IsStream()) {
    return "the data sent to " +
           (path == kStandardOutputName ? std::string("standard output") : "\"" + path + "\"") +
           " is incomplete.";
  }
  if (out.TargetExisted()) return "the old file \"" + path + "\" was kept.";
  return "no file was written (\"" + path + "\").";
}

}  // namespace

Outcome ReadToFile(Session& s, int32_t start, int32_t end, Command command, const std::string& path,
                   bool reserved) {
  OperationHost& host = s.Host();
  LoggedOperation logged(host, ReadLogText(s, start, end, command, path));
  Outcome outcome;
  const int64_t total = int64_t{end} - start;
  OperationProgress progress(host, Stage::Reading, total);
  progress.Begin();
  host.BetweenBlocks();
  host.SetProgress(0);
  AtomicOutput out;
  // The simulated adapter's own image or save file: replacing it by what is read
  // from it would leave the card a copy of a part of itself, or empty.
  if (s.GetLink() && s.GetLink()->HoldsFile(path)) {
    if (reserved) ReleaseOutputName(path);
    const Failure failure{FailKind::FileCreate, -1, 0, 0,
                          "(" + path + ": the adapter works on this file; choose another name)"};
    host.Fail(failure);
    return outcome.Fail(failure);
  }
  if (!out.Open(path, reserved)) {
    const bool kept = !reserved && !IsStreamOutput(path) && IsRegularFile(path);
    const Failure failure{
        FailKind::FileCreate, -1, 0, 0,
        "(" + out.Error() + ")" + (kept ? "; the old file \"" + path + "\" was kept." : "")};
    host.Fail(failure);
    return outcome.Fail(failure);
  }
  // Whatever ends the read early, the target stays as it was; the message says so.
  const auto fail = [&](FailKind kind, const std::string& what) {
    out.Discard();
    const Failure failure{kind, -1, 0, kind == FailKind::ReadFailed ? s.LastError() : 0,
                          what + Unfinished(out, path)};
    host.Fail(failure);
    return kind == FailKind::ReadStopped ? outcome.Stop(failure) : outcome.Fail(failure);
  };
  StreamDigests digests;
  std::vector<uint8_t> block(kReadBlockSize);
  for (int64_t done = 0; done < total;) {
    host.BetweenBlocks();
    if (s.StopAsked()) return fail(FailKind::ReadStopped, "");
    const auto n = static_cast<uint32_t>(std::min<int64_t>(kReadBlockSize, total - done));
    if (!s.ReadBlock(command, static_cast<int32_t>(start + done), n, block.data())) {
      return fail(FailKind::ReadFailed, "");
    }
    if (!WriteAll(out.get(), block.data(), n)) {
      return fail(FailKind::FileWrite, "(" + path + ": " + std::strerror(errno) + "); ");
    }
    digests.Update({block.data(), n});
    done += n;
    progress.Advance(done);
  }
  // Buffered bytes reach the disk only here; a full disk shows up now at the latest.
  if (!out.Commit()) return fail(FailKind::FileWrite, "(" + out.Error() + "); ");
  outcome.files.push_back({path, digests.Result()});
  progress.Complete();
  logged.Done();
  return outcome;
}

}  // namespace cartivo
