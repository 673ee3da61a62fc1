/*
 * Loads a Logiqx DAT list into memory and looks up dumps in it by their checksums. Load parses the
 * XML with pugixml and sorts the ROM entries into two lists: those with a CRC32, ordered by it,
 * and those with only a SHA-1. Find searches the first list by halving and then walks the second,
 * so it depends on the order Load leaves. A refused file leaves both lists empty. The DatVerdict
 * functions turn a lookup into a line of text, one of them computing the file's digests first.
 */
#include "support/dat_index.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/file_util.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

// The line (from 1) of a byte offset into the file, counted in the file itself:
// the parser's own buffer is changed in place as it goes.
long LineAt(const std::string& path, std::ptrdiff_t offset) {
  // Stays 1 when the file cannot be opened or the offset is not positive.
  long line = 1;
  FileHandle file(path, "rb");
  if (!file || offset <= 0) return line;
  char piece[64 * 1024];
  for (std::ptrdiff_t left = offset; left > 0;) {
    // The last piece is cut to what is left, so newlines after the offset are not counted: offset
    // 100000 is read as 65536 and then 34464 bytes.
    const size_t want = static_cast<size_t>(std::min<std::ptrdiff_t>(left, sizeof piece));
    const size_t n = std::fread(piece, 1, want, file.get());
    line += static_cast<long>(std::count(piece, piece + n, '\n'));
    // A short read means an error or a file that ends before the offset; the count so far is
    // returned.
    if (n < want) break;
    left -= static_cast<std::ptrdiff_t>(n);
  }
  return line;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseCrc(const std::string& text, uint32_t& crc) {
  // Fewer than 8 digits are accepted, so a value without its leading zeros still parses: "1a2b"
  // becomes 0x00001a2b. Eight digits fill the 32 bits exactly, so the shifts lose nothing.
  if (text.empty() || text.size() > 8) return false;
  crc = 0;
  for (const char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    crc = crc << 4 | static_cast<uint32_t>(d);
  }
  return true;
}

bool ParseSha1(const std::string& text, std::array<uint8_t, 20>& sha1) {
  if (text.size() != 40) return false;
  for (size_t i = 0; i < sha1.size(); ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // Two digits make a byte: "a9" gives 10 << 4 | 9, which is 169.
    sha1[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

bool ParseSize(const std::string& text, int64_t& size) {
  // Fifteen digits stay below 10^15, far inside int64_t, so the loop needs no overflow check.
  if (text.empty() || text.size() > 15) return false;
  size = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + (c - '0');
  }
  return true;
}

// Names come from the list and go to terminals: C0, DEL and C1 controls become '?'.
std::string ShownName(const char* utf8) {
  std::string name;
  for (const char* p = utf8; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    const auto next = static_cast<unsigned char>(p[1]);
    // In UTF-8 a C1 control is 0xC2 followed by 0x80 to 0x9F; both bytes become a single '?'.
    // Other characters that start with 0xC2 pass unchanged. Reading p[1] stays in bounds because
    // *p is not the terminator.
    if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      name += '?';
      ++p;
    } else {
      name += (c < 0x20 || c == 0x7F) ? '?' : *p;
    }
  }
  return name;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// One <rom> into `entry`; what is wrong with it otherwise.
std::string ReadRom(const pugi::xml_node& rom, const std::string& gameName, DatEntry& entry) {
  const std::string romName = rom.attribute("name").as_string();
  // The game's name wins over the ROM's own, so several ROMs of one game share a name.
  entry.name = ShownName(gameName.empty() ? romName.c_str() : gameName.c_str());
  const std::string which = "ROM " + Quoted(entry.name);
  const std::string size = rom.attribute("size").as_string();
  const std::string crc = rom.attribute("crc").as_string();
  const std::string sha1 = rom.attribute("sha1").as_string();
  // A missing attribute reads as an empty string and is no error: the size then keeps its initial
  // value, and a missing checksum only clears its flag.
  if (!size.empty() && !ParseSize(size, entry.size)) {
    return "the size " + Quoted(size) + " of " + which + " is not a number of bytes";
  }
  entry.hasCrc = !crc.empty();
  if (entry.hasCrc && !ParseCrc(crc, entry.crc32)) {
    return "the CRC32 " + Quoted(crc) + " of " + which + " is not 8 hexadecimal digits";
  }
  entry.hasSha1 = !sha1.empty();
  if (entry.hasSha1 && !ParseSha1(sha1, entry.sha1)) {
    return "the SHA-1 " + Quoted(sha1) + " of " + which + " is not 40 hexadecimal digits";
  }
  return "";
}

// equal_range compares entry with value and value with entry, so both argument orders are needed.
struct ByCrc {
  bool operator()(const DatEntry& a, uint32_t b) const { return a.crc32 < b; }
  bool operator()(uint32_t a, const DatEntry& b) const { return a < b.crc32; }
};

// Checks what the CRC32 lookup does not: a negative size in the entry means unknown and is
// skipped, while an entry with a SHA-1 agrees only when the digests have a readable, equal one.
bool Agrees(const DatEntry& entry, const Digests& d, const std::array<uint8_t, 20>& sha1, bool haveSha1) {
  if (entry.size >= 0 && entry.size != d.size) return false;
  return !entry.hasSha1 || (haveSha1 && entry.sha1 == sha1);
}

}  // namespace

bool DatReaderBuilt() { return true; }

bool DatIndex::Load(const std::string& path, std::string& error) {
  byCrc_.clear();
  sha1Only_.clear();
  const std::string named = "The DAT file " + Quoted(path);
  if (!IsRegularFile(path)) {
    error = named + " cannot be read: " + (FileExists(path) ? "not a regular file" : "no such file");
    return false;
  }
  pugi::xml_document doc;
  // Cleared so that a value found afterwards comes from load_file; if it is still 0, the parser's
  // own description is used.
  errno = 0;
  const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
  if (parsed.status == pugi::status_file_not_found || parsed.status == pugi::status_io_error) {
    error = named + " cannot be read: " + (errno ? std::strerror(errno) : parsed.description());
    return false;
  }
  if (parsed.status == pugi::status_out_of_memory) {
    error = named + " is too large to read into memory";
    return false;
  }
  if (!parsed) {
    error = named + " is broken at line " + std::to_string(LineAt(path, parsed.offset)) + ": " +
            parsed.description();
    return false;
  }
  const pugi::xml_node root = doc.document_element();
  if (std::strcmp(root.name(), "datafile") != 0) {
    error = named + " is not a Logiqx DAT: its first element, at line " +
            std::to_string(LineAt(path, root.offset_debug())) + ", is <" + root.name() + ">, not <datafile>";
    return false;
  }
  // MAME-style lists name their entries <machine>; the rest is the same.
  for (const pugi::xml_node& game : root.children()) {
    if (std::strcmp(game.name(), "game") != 0 && std::strcmp(game.name(), "machine") != 0) continue;
    const std::string gameName = game.attribute("name").as_string();
    for (const pugi::xml_node& rom : game.children("rom")) {
      DatEntry entry;
      // One malformed ROM refuses the whole file, and entries gathered before it are dropped so
      // that no partial list can be searched.
      if (const std::string wrong = ReadRom(rom, gameName, entry); !wrong.empty()) {
        byCrc_.clear();
        sha1Only_.clear();
        error =
            named + " is broken at line " + std::to_string(LineAt(path, rom.offset_debug())) + ": " + wrong;
        return false;
      }
      // An entry without checksums (a ROM nobody has dumped) matches nothing.
      if (entry.hasCrc) {
        // An entry with both checksums goes here only; Agrees compares its SHA-1 later.
        byCrc_.push_back(std::move(entry));
      } else if (entry.hasSha1) {
        sha1Only_.push_back(std::move(entry));
      }
    }
  }
  // Find needs this order. A stable sort keeps entries of equal CRC32 in file order, so the first
  // one listed that agrees is the one reported.
  std::stable_sort(byCrc_.begin(), byCrc_.end(),
                   [](const DatEntry& a, const DatEntry& b) { return a.crc32 < b.crc32; });
  // The parsed document goes when this returns; only the entries stay.
  byCrc_.shrink_to_fit();
  sha1Only_.shrink_to_fit();
  return true;
}

const DatEntry* DatIndex::Find(const Digests& d) const {
  uint32_t crc = 0;
  // Without a readable CRC32 nothing matches, and the SHA-1 list is not tried either.
  if (!ParseCrc(d.crc32, crc)) return nullptr;
  std::array<uint8_t, 20> sha1{};
  const bool haveSha1 = ParseSha1(d.sha1, sha1);
  const auto [first, last] = std::equal_range(byCrc_.begin(), byCrc_.end(), crc, ByCrc{});
  for (auto it = first; it != last; ++it) {
    // The pointer leads into the index's own list, so it must not be used after another Load.
    if (Agrees(*it, d, sha1, haveSha1)) return &*it;
  }
  // These entries have no CRC32 to search by, so each is compared in turn, after the CRC32 list
  // gave no match.
  for (const DatEntry& entry : sha1Only_) {
    if (Agrees(entry, d, sha1, haveSha1)) return &entry;
  }
  return nullptr;
}

std::string DatVerdict(const DatIndex& dat, const Digests& digests) {
  if (const DatEntry* entry = dat.Find(digests)) return "matches: " + entry->name;
  uint32_t crc = 0;
  const bool known = ParseCrc(digests.crc32, crc);
  // A readable CRC32 is printed again at 8 digits; otherwise the text is shown as it came.
  return "not in the DAT (CRC32 " + (known ? HexPadded(crc, 8) : digests.crc32) + ")";
}

std::string DatVerdict(const DatIndex& dat, const std::string& path) {
  Digests digests;
  std::string why;
  // A file that cannot be digested gets its own answer, so a read failure is not mistaken for an
  // unknown dump.
  if (!DigestFile(path, digests, &why)) return "cannot be checked against the DAT (" + why + ")";
  return DatVerdict(dat, digests);
}

}  // namespace cartivo
