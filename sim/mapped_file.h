// A file mapped into memory, shared with the file: changes land in the file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace cartivo {

class MappedFile {
 public:
  // Maps an existing file; when it is missing and `createSize` is non-zero, creates
  // it with that many bytes of `fill` first. Null on failure.
  static std::unique_ptr<MappedFile> Open(const std::string& path, uint64_t createSize,
                                          uint8_t fill);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<uint8_t> Bytes() { return {data_, size_}; }

 private:
  MappedFile(uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t* data_;
  size_t size_;
};

}  // namespace cartivo
