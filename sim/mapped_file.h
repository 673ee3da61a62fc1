// A file mapped into memory, shared with the file: changes land in the file.
// The file is locked while it is mapped, so that two programs never mix their
// writes in one image.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "support/platform.h"

namespace cartivo {

class MappedFile {
 public:
  // Maps an existing file; when it is missing and `createSize` is non-zero, creates
  // it with that many bytes of `fill` first. Null on failure, with the reason in
  // `why`, worded to follow the file's name ("is a folder, not a file",
  // "is in use by another program", "cannot be opened: Permission denied", ...).
  // `readOnly`: the file is opened and mapped for reading only, and a missing one
  // is not created: its `createSize` bytes of `fill` live in memory only.
  static std::unique_ptr<MappedFile> Open(const std::string& path, uint64_t createSize, uint8_t fill,
                                          std::string* why = nullptr, bool readOnly = false);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<uint8_t> Bytes() { return {mapping_.data(), mapping_.size()}; }
  // False once the file has been cut below the mapped size (or removed from
  // under the mapping's descriptor): touching the lost pages would kill the process.
  bool Intact() const;
  // False when the bytes may only be read (Bytes() must not be written then).
  bool Writable() const { return writable_; }
  // True when `path` names this very file (not merely an equal copy).
  bool IsFile(const std::string& path) const;

 private:
  MappedFile(platform::File file, platform::Mapping mapping, bool writable)
      : file_(std::move(file)), mapping_(std::move(mapping)), writable_(writable) {}
  platform::File file_;  // not open for bytes in memory only
  platform::Mapping mapping_;
  bool writable_;
};

}  // namespace cartivo
