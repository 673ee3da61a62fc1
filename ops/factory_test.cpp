#include "ops/factory_test.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "card/identify.h"
#include "link/session.h"
#include "ops/flows.h"
#include "ops/format.h"
#include "ops/read_engine.h"
#include "ops/write_engine.h"
#include "support/file_util.h"
#include "support/operation_host.h"
#include "support/platform.h"
#include "support/text_util.h"
#include "support/work_folder.h"

namespace cartivo {

namespace {

Verdict Black(const char* text) { return {text, VerdictColour::Black}; }
Verdict Green(const char* text) { return {text, VerdictColour::Green}; }
Verdict Failed(int64_t offset) { return {FailedText(offset), VerdictColour::Red}; }

// "" when `folder` can take a file of `bytes` bytes; else why not, naming it.
std::string FolderProblem(const std::string& folder, int64_t bytes) {
  if (folder.empty()) return "there is no work folder for the read-back file";
  // A file made and removed again answers for a missing folder, its rights and a
  // read-only file system at once.
  std::string probe = AddBackslash(folder) + ".cartivo-XXXXXX";
  platform::SysError error;
  if (platform::File file = platform::CreateUnique(probe, &error); !file) {
    return "the work folder \"" + folder + "\" cannot take the read-back file (" + error.text + ")";
  }
  std::error_code ec;
  std::filesystem::remove(platform::PathFromUtf8(probe), ec);
  if (const std::filesystem::space_info space = std::filesystem::space(platform::PathFromUtf8(folder), ec);
      !ec) {
    // The administrator may use the room the file system keeps back.
    const auto room = static_cast<int64_t>(platform::RunsAsAdministrator() ? space.free : space.available);
    if (room < bytes) {
      return "the work folder \"" + folder + "\" has " + std::to_string(room) +
             " bytes free; the read-back file takes " + std::to_string(bytes);
    }
  }
  return "";
}

int64_t TestLength(const TestPass& pass) {
  return std::clamp<int64_t>(FileSizeByName(pass.testFile), 0, std::numeric_limits<int32_t>::max());
}

// Why a step failed, when the card gave no verdict: only what is known for sure
// counts (a transfer error, a stop the user asked of the program, a work folder
// that cannot take the read-back); anything else stays the card's verdict.
TestFaultInfo FaultOf(const Session& s, const Outcome& step, bool readBackFileFailed,
                      const std::string& folderProblem) {
  TestFaultInfo why{TestFault::None, FailureText(step.failure)};
  if (s.LastError() != 0) {
    why.fault = TestFault::Adapter;
    // The transfer's own error, not whatever the step said last about its file.
    why.cause = "Error Code: " + std::to_string(s.LastError());
  } else if (s.CancelAsked()) {
    why.fault = TestFault::Stopped;
  } else if (readBackFileFailed || !folderProblem.empty()) {
    why.fault = TestFault::WorkFolder;
    if (!folderProblem.empty()) why.cause += (why.cause.empty() ? "" : " ") + ("(" + folderProblem + ")");
  }
  return why;
}

// Write, read back and compare, with the label kept up to date; the pass's verdict.
Verdict WriteReadCompare(Session& s, const TestPass& pass, const VerdictSink& show, TestFaultInfo& why) {
  const bool rom = pass.mode == TestMode::Rom;
  s.ClearLastError();
  show(Black(kVerdictWriting));
  const Outcome written = WriteToCard(s, {pass.testFile, nullptr, false},
                                      rom ? WriteMode::Flash : WriteMode::SaveRam, pass.verify);
  if (!written) {
    why = FaultOf(s, written, false, "");
    return Failed(0);
  }
  if (pass.writeOnly) return Green(kVerdictOk);

  IdentifyChip(s);
  s.PageBase = 0;  // the identification set it from the selected page
  show(Black(kVerdictReading));
  const std::string readBack = ReadBackPath(pass.mode);
  const int64_t length = TestLength(pass);
  const Outcome read =
      ReadToFile(s, 0, static_cast<int32_t>(length), rom ? Command::ReadFlash : Command::ReadSave, readBack);
  if (!read) {
    const bool notCreated = read.failure.kind == FailKind::FileCreate;
    const bool transferOrStop = s.LastError() != 0 || s.CancelAsked();
    why = FaultOf(s, read, notCreated, transferOrStop ? "" : FolderProblem(FolderOf(readBack), length));
    // A read-back file that could not be created must not let an older one of the
    // same name pass the comparison; a read that broke off has no verdict.
    return notCreated ? Failed(-1) : Black(kVerdictCancelled);
  }

  show(Black(kVerdictChecking));
  int32_t diff = -1;
  if (CompareFiles(pass.testFile, readBack, diff)) return Green(kVerdictOk);
  return Failed(diff);
}

}  // namespace

std::string FailedText(int64_t offset) { return "FAILED in " + HexPadded(static_cast<uint32_t>(offset), 8); }

std::string ReadBackPath(TestMode mode) {
  return mode == TestMode::Sram ? TestSramFilePath() : TestRomFilePath();
}

std::string TestPassProblem(const Session& s, const TestPass& pass) {
  const std::string quoted = "\"" + pass.testFile + "\"";
  if (!IsRegularFile(pass.testFile)) return "Cannot open " + quoted + ": no such file.";
  const int64_t size = FileSizeByName(pass.testFile);
  // An empty file would test nothing, and in flash mode format page 1 away first.
  if (size <= 0) return quoted + " is empty (0 bytes); nothing was written.";
  const bool rom = pass.mode == TestMode::Rom;
  const int64_t room = rom ? WholeChipRange(s) : kSaveRamSize;
  if (size > room) {
    return quoted + " holds " + std::to_string(size) + " bytes, more than the " +
           (rom ? "chip's " : "save RAM's ") + std::to_string(room) + "; nothing was written.";
  }
  if (!pass.writeOnly) {
    if (const std::string problem = FolderProblem(FolderOf(ReadBackPath(pass.mode)), size);
        !problem.empty()) {
      return "Cannot test: " + problem + "; nothing was written.";
    }
  }
  return "";
}

bool TestMayOverwriteGames(const Session& s) {
  const bool pageOneListedEmpty =
      s.selectedPage == 0 && s.cardListFailure.kind == FailKind::None && s.listedGames == 0;
  return !pageOneListedEmpty;
}

Verdict RunTestPass(Session& s, const TestPass& pass, const VerdictSink& show, TestFaultInfo* fault) {
  const OperationKind operation = pass.writeOnly ? OperationKind::TestWrite : OperationKind::TestPass;
  s.Host().BeginOperation(operation, true);
  s.PageBase = 0;  // format, write and read-back all address the chip from 0
  TestFaultInfo why;
  const Verdict verdict = WriteReadCompare(s, pass, show, why);
  if (fault) *fault = why;
  show(verdict);
  RunEndSteps(s, operation);
  return verdict;
}

Verdict BlankTestCard(Session& s, const VerdictSink& show) {
  show(Black(kVerdictBlanking));
  // Without a link, or with a frame that did not go out, the headers are still
  // there, and saying "OK" would tell otherwise.
  const bool linked = s.Connected();
  const bool formatted = QuickFormat(s, true).Done();
  const Verdict verdict = linked && formatted ? Green(kVerdictOk) : Failed(0);
  show(verdict);
  return verdict;
}

}  // namespace cartivo
