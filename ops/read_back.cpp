/*
 * Walks the card and the source file in step, one block at a time, and the first stop, failed read
 * or differing byte ends the run with `ok` still false.
 */
#include "ops/read_back.h"

#include <cstdio>
#include <vector>

#include "link/session.h"
#include "ops/progress.h"
#include "ops/read_engine.h"
#include "support/file_util.h"
#include "support/text_util.h"

namespace cartivo {

ReadBackResult ReadBackAndCompare(Session& s, const std::string& path, Command command, uint32_t address,
                                  int64_t length) {
  FileHandle file(path, "rb");
  return ReadBackAndCompare(s, file.get(), command, address, length);
}

ReadBackResult ReadBackAndCompare(Session& s, std::FILE* source, Command command, uint32_t address,
                                  int64_t length) {
  OperationHost& host = s.Host();
  ReadBackResult result;
  host.Report({Stage::Verifying, Phase::Start, 0, length, 0, 0});
  host.BetweenBlocks();
  // A write that has just used this handle left its position past the start, so it is rewound
  // before comparing.
  if (!source || std::fseek(source, 0, SEEK_SET) != 0) {
    result.failure = {FailKind::FileOpen, -1, 0, 0, ""};
    host.Fail(result.failure);
    return result;
  }
  OperationProgress progress(host, Stage::Verifying, length);
  std::vector<uint8_t> card(kReadBlockSize);
  std::vector<uint8_t> expected(kReadBlockSize);
  for (int64_t done = 0; done < length;) {
    host.BetweenBlocks();
    // No failure is set here: WriteToCard takes an empty one, with the stop asked for, as a stop.
    if (s.StopAsked()) {
      result.stopped = true;
      return result;
    }
    // A length of 10000 goes as 4096, 4096 and 1808 bytes.
    const auto n = static_cast<uint32_t>(std::min<int64_t>(kReadBlockSize, length - done));
    if (std::fread(expected.data(), 1, n, source) != n) {
      result.failure = {FailKind::FileRead, -1, 0, 0, ""};
      host.Fail(result.failure);
      return result;
    }
    if (!s.ReadBlock(command, static_cast<int32_t>(address + done), n, card.data(), false)) {
      // Not passed to host.Fail, because the session reports a failed ReadBlock itself.
      result.failure = {FailKind::Transport, -1, 0, s.LastError(), ""};
      return result;
    }
    if (const int64_t at = FirstDifference(card.data(), expected.data(), n); at >= 0) {
      // With address 0x8000, done 4096 and at 5, this gives 0x9005.
      result.firstDifference = address + done + at;
      result.failure = {FailKind::Verify, result.firstDifference, 0, 0, ""};
      host.Fail(result.failure);
      return result;
    }
    done += n;
    progress.Advance(done);
  }
  progress.Complete();
  // A length of zero also ends here, with nothing compared.
  result.ok = true;
  return result;
}

}  // namespace cartivo
