// A file mapped into memory, shared with the file: changes land in the file.
// The file is locked while it is mapped, so that two programs never mix their
// writes in one image.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace cartivo {

class MappedFile {
 public:
  // Maps an existing file; when it is missing and `createSize` is non-zero, creates
  // it with that many bytes of `fill` first. Null on failure, with the reason in
  // `why`, worded to follow the file's name ("is a folder, not a file",
  // "is in use by another program", "cannot be opened: Permission denied", ...).
  // `readOnly`: the file is opened and mapped for reading only, and a missing one
  // is not created: its `createSize` bytes of `fill` live in memory only.
  static std::unique_ptr<MappedFile> Open(const std::string& path, uint64_t createSize,
                                          uint8_t fill, std::string* why = nullptr,
                                          bool readOnly = false);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<uint8_t> Bytes() { return {data_, size_}; }
  // False once the file has been cut below the mapped size (or removed from
  // under the mapping's descriptor): touching the lost pages would kill the process.
  bool Intact() const;
  // False when the bytes may only be read (Bytes() must not be written then).
  bool Writable() const { return writable_; }
  // True when `path` names this very file (not merely an equal copy).
  bool IsFile(const std::string& path) const;

 private:
  MappedFile(int fd, uint8_t* data, size_t size, bool writable)
      : fd_(fd), data_(data), size_(size), writable_(writable) {}
  int fd_;  // -1 for bytes in memory only
  uint8_t* data_;
  size_t size_;
  bool writable_;
};

}  // namespace cartivo
