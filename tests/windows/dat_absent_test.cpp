// A build without pugixml (the Windows cross-build) given a DAT: nothing is
// read, nothing matches, and every answer says what the build lacks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/dat_index.h"

namespace cartivo {
namespace {

TEST(DatAbsent, EveryUseOfADatSaysTheBuildHasNoReaderAndNothingMatches) {
  EXPECT_FALSE(DatReaderBuilt());

  // A well-formed list whose one entry agrees with the digests below: a real
  // reader would match it.
  const std::string path = "dat_absent_test.dat";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs(
        "<?xml version=\"1.0\"?>\n<datafile><game name=\"Empty\">"
        "<rom name=\"e.gb\" size=\"0\" crc=\"00000000\"/></game></datafile>\n",
        f);
    std::fclose(f);
  }
  Digests empty;
  empty.crc32 = "00000000";
  empty.sha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";

  DatIndex dat;
  std::string error = "left from before";
  EXPECT_FALSE(dat.Load(path, error));
  EXPECT_EQ(error, "this build has no DAT reader (pugixml)");
  EXPECT_EQ(dat.Size(), 0u);
  EXPECT_EQ(dat.Find(empty), nullptr);
  const std::string verdict = DatVerdict(dat, empty);
  EXPECT_EQ(verdict.find("matches"), std::string::npos) << verdict;
  EXPECT_EQ(verdict.find("not in the DAT"), std::string::npos) << verdict;
  EXPECT_NE(verdict.find("no DAT reader"), std::string::npos) << verdict;
  EXPECT_EQ(DatVerdict(dat, path), verdict);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace cartivo
