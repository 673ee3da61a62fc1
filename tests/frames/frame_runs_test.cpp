// Folding a frame trace: a fold that lost a frame, an address or a data byte
// would let the operation goldens pass over a changed operation.
#include "frames/frame_runs.h"

#include <gtest/gtest.h>

namespace cartivo::testing {
namespace {

// `what` appears only in failure messages; `folded` is the exact text expected for `trace`.
struct FoldCase {
  const char* what;
  const char* trace;
  const char* folded;
};

// Expected texts are compared whole, line ends included, so spacing and digit counts are part of
// the format. Between them the cases end a run by command, by length and by step, and cover steps
// above, below and equal to zero.
const FoldCase kFoldCases[] = {
    {"a regular run is one line with its first and last address",
     "ReadFlash 0x000000 512\nReadFlash 0x008000 512\nReadFlash 0x010000 512\nSetPage 0x000000 0\n",
     "ReadFlash 0x000000..0x010000 step 0x8000 len 512 x3\nSetPage 0x000000 len 0\n"},
    {"an address out of step ends the run",
     "ReadFlash 0x000000 512\nReadFlash 0x008000 512\nReadFlash 0x010000 512\n"
     "ReadFlash 0x020000 512\n",
     "ReadFlash 0x000000..0x010000 step 0x8000 len 512 x3\nReadFlash 0x020000 len 512\n"},
    {"another length ends the run",
     "ReadSave 0x000000 4096\nReadSave 0x001000 4096\nReadSave 0x002000 4096\nReadSave 0x003000 512\n",
     "ReadSave 0x000000..0x002000 step 0x1000 len 4096 x3\nReadSave 0x003000 len 512\n"},
    {"two frames are no run; a falling run and a repeated address are",
     "WriteFlash 0x000100 32 00000001\nWriteFlash 0x000140 32 00000002\n"
     "EraseBlock 0x040000 0\nEraseBlock 0x020000 0\nEraseBlock 0x000000 0\n"
     "ReadPorts 0x000000 8\nReadPorts 0x000000 8\nReadPorts 0x000000 8\n",
     "WriteFlash 0x000100 len 32 crc 00000001\nWriteFlash 0x000140 len 32 crc 00000002\n"
     "EraseBlock 0x040000..0x000000 step -0x20000 len 0 x3\nReadPorts 0x000000 len 8 x3\n"},
    {"a run's crc is the CRC32 of its frames' CRCs",
     "WriteSave 0x000000 32 00000000\nWriteSave 0x000020 32 00000000\nWriteSave 0x000040 32 00000000\n",
     // CRC32 of twelve zero bytes
     "WriteSave 0x000000..0x000040 step 0x20 len 32 x3 crc 7bd5c66f\n"},
};

TEST(FoldTrace, FoldsRunsAndKeepsEverythingElse) {
  for (const auto& c : kFoldCases) {
    std::string folded, error;
    // Stops the test at a trace that does not parse, since there is no folded text to compare; a
    // mere difference below lets the remaining cases run.
    ASSERT_TRUE(FoldTrace(c.trace, folded, error)) << c.what << ": " << error;
    EXPECT_EQ(folded, c.folded) << c.what;
  }
}

TEST(FoldTrace, OneChangedDataFrameChangesTheRunsCrc) {
  // The last crc is left open for the two variants. The addresses step by 0x20, so both fold into
  // one run of three.
  const std::string base =
      "WriteFlash 0x000000 32 11111111\nWriteFlash 0x000020 32 22222222\nWriteFlash 0x000040 32 ";
  std::string a, b, error;
  ASSERT_TRUE(FoldTrace(base + "33333333\n", a, error)) << error;
  ASSERT_TRUE(FoldTrace(base + "33333334\n", b, error)) << error;
  EXPECT_NE(a, b);
  // Everything before the crc must be equal, which shows that the difference comes from the data
  // and not from a different fold.
  EXPECT_EQ(a.substr(0, a.find(" crc ")), b.substr(0, b.find(" crc ")));
}

// The bad lines in turn lack the length, lack the 0x, have a wrong digit in the address, have one
// in the crc, and carry a fifth field.
TEST(FoldTrace, ALineThatIsNoFrameIsAnError) {
  for (const char* bad : {"WriteFlash 0x000000\n", "WriteFlash 000000 32\n", "ReadFlash 0x00zz00 512\n",
                          "WriteFlash 0x000000 32 1234567g\n", "ReadFlash 0x000000 512 00 extra\n"}) {
    std::string folded, error;
    EXPECT_FALSE(FoldTrace(std::string("SetPage 0x000000 0\n") + bad, folded, error)) << bad;
    EXPECT_NE(error.find("trace line 2"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace cartivo::testing
