// The checksums a dump is matched by: the standard test vectors, the same in
// one piece and streamed in pieces, and a file read to its end. The Windows
// cross-build runs these too, so both builds are held to the same values.
#include "support/digests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/rom_builder.h"

namespace cartivo {
namespace {

using testing::TempDir;
using testing::WriteFile;

std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

struct Vector {
  const char* what;
  std::string input;
  const char* crc32;
  const char* sha1;
  const char* sha256;
};

const std::vector<Vector>& Vectors() {
  static const std::vector<Vector> vectors = {
      {"empty", "", "00000000", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "352441c2", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"123456789", "123456789", "cbf43926", "f7c3bc1d808e04732adf679965ccc34ca7ae3441",
       "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"},
      {"a million 'a'", std::string(1000000, 'a'), "dc25bfbc", "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  return vectors;
}

TEST(Digests, StandardVectorsInOnePieceAndStreamed) {
  for (const Vector& v : Vectors()) {
    SCOPED_TRACE(v.what);
    StreamDigests whole;
    whole.Update(BytesOf(v.input));
    const Digests d = whole.Result();
    EXPECT_EQ(d.size, static_cast<int64_t>(v.input.size()));
    EXPECT_EQ(d.crc32, v.crc32);
    EXPECT_EQ(d.sha1, v.sha1);
    EXPECT_EQ(d.sha256, v.sha256);

    // Uneven pieces, with a look at the result half-way that must not disturb the rest.
    StreamDigests streamed;
    const auto bytes = BytesOf(v.input);
    size_t at = 0;
    for (size_t piece = 1; at < bytes.size(); piece = piece * 3 + 1) {
      const size_t n = std::min(piece, bytes.size() - at);
      streamed.Update(bytes.subspan(at, n));
      at += n;
      if (at >= bytes.size() / 2 && at - n < bytes.size() / 2) (void)streamed.Result();
    }
    const Digests s = streamed.Result();
    EXPECT_EQ(s.crc32, v.crc32);
    EXPECT_EQ(s.sha1, v.sha1);
    EXPECT_EQ(s.sha256, v.sha256);

    // The plain CRC32 agrees, in one call and continued from a first half.
    EXPECT_EQ(Crc32(bytes), std::stoul(v.crc32, nullptr, 16));
    const size_t half = bytes.size() / 2;
    EXPECT_EQ(Crc32(bytes.subspan(half), Crc32(bytes.first(half))), std::stoul(v.crc32, nullptr, 16));
  }
}

TEST(Digests, ResultCanBeTakenAgainAfterMoreBytes) {
  StreamDigests digests;
  digests.Update(BytesOf("ab"));
  EXPECT_EQ(digests.Result().sha1, "da23614e02469a0d7c7bd1bdab5c9c474b1904dc");
  digests.Update(BytesOf("c"));
  EXPECT_EQ(digests.Result().sha1, "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(digests.Result().sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Digests, FileIsReadToItsEndOrNamesWhyNot) {
  TempDir dir;
  // More than one 64 KiB piece, and not a whole number of them.
  std::vector<uint8_t> bytes(200000, 'a');
  WriteFile(dir / "a.bin", bytes);
  Digests d;
  std::string error;
  ASSERT_TRUE(DigestFile(dir / "a.bin", d, &error)) << error;
  EXPECT_EQ(d.size, 200000);
  EXPECT_EQ(d.crc32, "e069539b");
  EXPECT_EQ(d.sha1, "ec99adda39f462070e2c7ecbc8433e70dc9fb54c");
  EXPECT_EQ(d.sha256, "2287d207f24a941ff3b56c04c8a25ad56b63e3023207b3bb5b4ac0c9869d74be");

  WriteFile(dir / "empty.bin", {});
  ASSERT_TRUE(DigestFile(dir / "empty.bin", d, &error)) << error;
  EXPECT_EQ(d.size, 0);
  EXPECT_EQ(d.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

  struct Case {
    const char* what;
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"a missing file", dir / "none.bin", dir / "none.bin" + ": No such file or directory"},
      {"a folder", dir.path().string(), dir.path().string() + ": not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Digests untouched{7, "x", "y", "z"};
    EXPECT_FALSE(DigestFile(c.path, untouched, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(untouched.size, 7);
  }
}

}  // namespace
}  // namespace cartivo
