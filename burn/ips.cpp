#include "burn/ips.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "burn/temp_guard.h"
#include "support/file_util.h"
#include "support/platform.h"
#include "support/temp_file.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

constexpr char kHeader[] = "PATCH";
constexpr size_t kHeaderSize = 5;
constexpr char kEndMarker[] = "EOF";
constexpr size_t kEndMarkerSize = 3;
constexpr size_t kRecordHead = 5;  // offset (3) + length (2)
constexpr size_t kRunFields = 3;   // run count (2) + run value (1)
constexpr size_t kCopyChunk = 65536;

uint32_t BigEndian(const uint8_t* p, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = (value << 8) | p[i];
  return value;
}

bool CopyFileTo(const std::string& from, std::FILE* to) {
  if (!IsRegularFile(from)) return false;
  FileHandle source(from, "rb");
  if (!source) return false;
  std::vector<uint8_t> chunk(kCopyChunk);
  for (;;) {
    const size_t got = std::fread(chunk.data(), 1, chunk.size(), source.get());
    if (!WriteAll(to, chunk.data(), got)) return false;
    if (got < chunk.size()) return std::ferror(source.get()) == 0;
  }
}

// Writing past the end lengthens the file; the skipped bytes read as zero.
bool WriteAt(std::FILE* file, uint32_t offset, const uint8_t* data, size_t count) {
  return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && WriteAll(file, data, count);
}

// Walks the records from byte 5 on. Every record must lie wholly inside the
// patch, and the walk must meet "EOF": a patch that simply ends is taken as
// cut short, since a missing record cannot be told from a missing marker.
// `why` gets the reason of a failure.
bool ApplyRecords(const std::vector<uint8_t>& patch, std::FILE* copy, std::string& why) {
  const size_t length = patch.size();
  size_t at = kHeaderSize;
  std::vector<uint8_t> run;
  for (;;) {
    if (length - at >= kEndMarkerSize && std::memcmp(&patch[at], kEndMarker, kEndMarkerSize) == 0) {
      return true;
    }
    if (length - at < kRecordHead) {
      why = "the record at byte " + std::to_string(at) + " is cut short (no \"EOF\" before the end)";
      return false;
    }
    const uint32_t offset = BigEndian(&patch[at], 3);
    const uint32_t size = BigEndian(&patch[at + 3], 2);
    at += kRecordHead;
    if (size > 0) {
      if (length - at < size) {
        why = "the record at byte " + std::to_string(at - kRecordHead) + " runs past the end of the patch";
        return false;
      }
      if (!WriteAt(copy, offset, &patch[at], size)) {
        why = std::string("the patched copy cannot be written: ") + std::strerror(errno);
        return false;
      }
      at += size;
    } else {
      if (length - at < kRunFields) {
        why = "the record at byte " + std::to_string(at - kRecordHead) + " runs past the end of the patch";
        return false;
      }
      const uint32_t count = BigEndian(&patch[at], 2);
      run.assign(count, patch[at + 2]);
      if (count > 0 && !WriteAt(copy, offset, run.data(), run.size())) {
        why = std::string("the patched copy cannot be written: ") + std::strerror(errno);
        return false;
      }
      at += kRunFields;
    }
  }
}

}  // namespace

std::string IpsPathFor(const std::string& romPath) {
  return AddBackslash(FolderOf(romPath)) + BareFileName(romPath) + ".ips";
}

std::vector<std::string> IpsCandidatesFor(const std::string& romPath) {
  const std::string folder = FolderOf(romPath);
  const std::string bare = BareFileName(romPath);
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator(platform::PathFromUtf8(folder.empty() ? "." : folder), ec)) {
    const std::string name = platform::Utf8Of(entry.path().filename());
    if (name.size() != bare.size() + 4 || name.compare(0, bare.size(), bare) != 0 ||
        name[bare.size()] != '.') {
      continue;
    }
    std::string ext = name.substr(bare.size() + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "ips") found.push_back(AddBackslash(folder) + name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

IpsResult ApplyIpsPatch(std::string& path, std::string* why) {
  std::string reason;
  const auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return IpsResult::PatchError;
  };
  const std::vector<std::string> candidates = IpsCandidatesFor(path);
  if (candidates.empty()) return IpsResult::NoPatch;
  if (candidates.size() > 1) {
    return fail("\"" + candidates[0] + "\" and \"" + candidates[1] +
                "\" both patch this game; remove one of them");
  }
  const std::string& patchPath = candidates.front();
  // Something is there under the patch's name: if it cannot be read as a
  // patch, writing the game unpatched would be a silent surprise.
  if (!IsRegularFile(patchPath)) return fail("\"" + patchPath + "\" is not a file");
  int64_t size = -1;
  const std::vector<uint8_t> patch = ReadFileToBuffer(patchPath, size);
  if (patch.size() < kHeaderSize || std::memcmp(patch.data(), kHeader, kHeaderSize) != 0) {
    return fail("\"" + patchPath + "\" does not begin with \"PATCH\"");
  }

  // The copy is a new private file (mode 0600), so it is writable whatever the ROM's rights.
  TempFileGuard copyGuard(NewTempFileName());
  if (copyGuard.path().empty()) return fail("\"" + patchPath + "\": " + TempFailure());
  FileHandle copy(copyGuard.path(), "r+b");
  if (!copy) return fail("\"" + patchPath + "\": the patched copy cannot be opened: " + std::strerror(errno));
  if (!CopyFileTo(path, copy.get())) {
    return fail("\"" + patchPath + "\": the game cannot be copied for patching: " + std::strerror(errno));
  }
  if (!ApplyRecords(patch, copy.get(), reason)) return fail("\"" + patchPath + "\": " + reason);
  if (!copy.Close()) {
    return fail("\"" + patchPath + "\": the patched copy cannot be written: " + std::strerror(errno));
  }
  path = copyGuard.Release();
  return IpsResult::Patched;
}

}  // namespace cartivo
