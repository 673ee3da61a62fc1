// The factory test: a known file is written to the flash or the save RAM, the
// same number of bytes is read back into a file in the work folder, and the two
// files are compared. The verdict goes to the test panel's big label (or the
// command line) through a sink, so the flow has no widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace cartivo {

class Session;

enum class TestMode { None, Rom, Sram };
enum class VerdictColour { Black, Green, Red };

struct Verdict {
  std::string text;
  VerdictColour colour = VerdictColour::Black;
  bool operator==(const Verdict&) const = default;
};

// The label texts, as the test panel shows them.
inline constexpr const char* kVerdictWriting = "Writting...";
inline constexpr const char* kVerdictReading = "Reading...";
inline constexpr const char* kVerdictChecking = "Checking...";
inline constexpr const char* kVerdictBlanking = "Blanking...";
inline constexpr const char* kVerdictOk = "OK";
inline constexpr const char* kVerdictCancelled = "CANCLED";
// "FAILED in " and eight upper-case hexadecimal digits; offset -1 shows as FFFFFFFF.
std::string FailedText(int64_t offset);

using VerdictSink = std::function<void(const Verdict&)>;

struct TestPass {
  TestMode mode = TestMode::Rom;
  std::string testFile;
  bool verify = false;     // per-block read-back during the write
  bool writeOnly = false;  // the write alone: no read-back, no comparison
};

// GBTestROM.gb or GBTestSRAM.sav in the work folder.
std::string ReadBackPath(TestMode mode);

// Why a pass ended without a verdict of the card's own. The label keeps its text;
// a front end that can say more tells the user that the card was not at fault,
// where "FAILED in 00000000" (a lost adapter) or "CANCLED" (a full work folder)
// would blame it.
enum class TestFault {
  None,        // the card's own verdict
  Stopped,     // the user stopped it (Stop, Ctrl-C, a termination signal)
  Adapter,     // a transfer to the adapter failed
  WorkFolder,  // the read-back file could not be written
};
struct TestFaultInfo {
  TestFault fault = TestFault::None;
  std::string cause;  // what the engine said then: "Error Code: 19", "File create error!"
};

// What keeps `pass` from running, checked before anything is sent: a test file that
// is missing, empty or longer than the chip (flash) or the save RAM, or, for a full
// pass, a work folder that cannot take the read-back file. "" when nothing does.
std::string TestPassProblem(const Session& session, const TestPass& pass);

// The flash pass clears the headers of page 1 and writes from address 0: what
// page 1 holds is lost. Asked first, with No the safe answer.
inline constexpr const char* kTestOverwriteQuestion = "Are you sure to overwrite the card from address 0?";
// Asked before "&Blank" formats the whole chip: the whole-chip format's own question.
inline constexpr const char* kBlankQuestion = "Are you sure to format chip?";
// True unless page 1 is the listed page and its whole listing found no game:
// games listed there, or a page 1 nobody has seen whole, are worth the question.
bool TestMayOverwriteGames(const Session& session);

// One pass, from locking the window to identifying the chip again. The flash
// pass runs with page base 0 and leaves the selected page's base in force.
// Every label text goes to `show`; the last one is returned. `fault`, when given,
// receives why the pass ended without the card's own verdict.
Verdict RunTestPass(Session& session, const TestPass& pass, const VerdictSink& show,
                    TestFaultInfo* fault = nullptr);

// The test panel's blank step: the whole-chip quick format, outside the operation pattern.
Verdict BlankTestCard(Session& session, const VerdictSink& show);

}  // namespace cartivo
