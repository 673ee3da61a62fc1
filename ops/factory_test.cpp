#include "ops/factory_test.h"

#include <algorithm>
#include <limits>

#include "card/identify.h"
#include "link/session.h"
#include "ops/flows.h"
#include "ops/format.h"
#include "ops/read_engine.h"
#include "ops/write_engine.h"
#include "support/file_util.h"
#include "support/operation_host.h"
#include "support/text_util.h"
#include "support/work_folder.h"

namespace cartivo {

namespace {

Verdict Black(const char* text) { return {text, VerdictColour::Black}; }
Verdict Green(const char* text) { return {text, VerdictColour::Green}; }
Verdict Failed(int64_t offset) { return {FailedText(offset), VerdictColour::Red}; }

// Write, read back and compare, with the label kept up to date; the pass's verdict.
Verdict WriteReadCompare(Session& s, const TestPass& pass, const VerdictSink& show) {
  const bool rom = pass.mode == TestMode::Rom;
  show(Black(kVerdictWriting));
  if (!WriteToCard(s, {pass.testFile, nullptr, false}, rom ? WriteMode::Flash : WriteMode::SaveRam,
                   pass.verify)) {
    return Failed(0);
  }
  if (pass.caption != kTestCaption) return s.Busy ? Green(kVerdictOk) : Black(kVerdictCancelled);
  if (!s.Busy) return Black(kVerdictCancelled);

  IdentifyChip(s);
  s.PageBase = 0;  // the identification set it from the selected page
  show(Black(kVerdictReading));
  const std::string readBack = ReadBackPath(pass.mode);
  const int64_t length = std::clamp<int64_t>(FileSizeByName(pass.testFile), 0,
                                             std::numeric_limits<int32_t>::max());
  const bool read = ReadToFile(s, 0, static_cast<int32_t>(length),
                               rom ? Command::ReadFlash : Command::ReadSave, readBack);
  if (!s.Busy) return Black(kVerdictCancelled);
  // A read-back file that could not be created must not let an older one of the
  // same name pass the comparison.
  if (!read) return Failed(-1);

  show(Black(kVerdictChecking));
  int32_t diff = -1;
  if (CompareFiles(pass.testFile, readBack, diff)) return Green(kVerdictOk);
  return Failed(diff);
}

}  // namespace

std::string FailedText(int64_t offset) {
  return "FAILED in " + HexPadded(static_cast<uint32_t>(offset), 8);
}

std::string ReadBackPath(TestMode mode) {
  return mode == TestMode::Sram ? TestSramFilePath() : TestRomFilePath();
}

Verdict RunTestPass(Session& s, const TestPass& pass, const VerdictSink& show) {
  s.Host().BeginOperation(pass.button, true);
  s.PageBase = 0;  // format, write and read-back all address the chip from 0
  const Verdict verdict = WriteReadCompare(s, pass, show);
  show(verdict);
  EndOperation(s, pass.button, pass.caption);
  return verdict;
}

Verdict BlankTestCard(Session& s, const VerdictSink& show) {
  show(Black(kVerdictBlanking));
  // Without a link, or with a frame that did not go out, the headers are still
  // there, and saying "OK" would tell otherwise.
  const bool linked = s.Connected();
  const bool formatted = QuickFormat(s, true);
  const Verdict verdict = linked && formatted ? Green(kVerdictOk) : Failed(0);
  show(verdict);
  return verdict;
}

}  // namespace cartivo
