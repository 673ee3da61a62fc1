// Lists of known-good dumps, as preservation groups publish them: DAT files in
// Logiqx XML (<datafile><game name="..."><rom name="..." size="..." crc="..."
// sha1="..."/></game></datafile>). Only what a match needs is kept: the entry's
// name, the size, the CRC32 and the SHA-1 of each ROM; the XML is dropped once
// the index is built.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/digests.h"

namespace cartivo {

// The window's setting that names a DAT file, and the environment variable the
// command line reads when --dat is not given.
inline constexpr const char* kDatFileSetting = "DatFile";
inline constexpr const char* kDatEnvironment = "CARTIVO_DAT";

// What every use of a DAT file meets in a build without pugixml, where
// support/dat_absent.cpp stands in for the reader: Load fails with this text and
// nothing matches.
inline constexpr const char* kNoDatReaderText = "this build has no DAT reader (pugixml)";
// False in such a build.
bool DatReaderBuilt();

struct DatEntry {
  std::string name;   // the game's name; the ROM's when the game has none
  int64_t size = -1;  // -1: the list gives none
  uint32_t crc32 = 0;
  std::array<uint8_t, 20> sha1{};
  bool hasCrc = false;
  bool hasSha1 = false;
};

class DatIndex {
 public:
  // Reads a DAT file. False with `error` set when it cannot be read or is not
  // one: the path, and for broken XML or a broken entry the line.
  bool Load(const std::string& path, std::string& error);

  // The first entry (in the list's order) whose size, CRC32 and SHA-1 agree with
  // the checksums, as far as the entry gives them; nullptr when none does.
  const DatEntry* Find(const Digests& digests) const;
  size_t Size() const { return byCrc_.size() + sha1Only_.size(); }

 private:
  std::vector<DatEntry> byCrc_;     // sorted by CRC32, the list's order kept among equals
  std::vector<DatEntry> sha1Only_;  // entries with a SHA-1 and no CRC32, in the list's order
};

// What a file's checksums say against the list: "matches: NAME", or
// "not in the DAT (CRC32 XXXXXXXX)".
std::string DatVerdict(const DatIndex& dat, const Digests& digests);
// The same for a file on disk (read once through); "cannot be checked against
// the DAT (PATH: reason)" when it cannot be read.
std::string DatVerdict(const DatIndex& dat, const std::string& path);

}  // namespace cartivo
