// Small file functions. Failures are reported through results only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cartivo {

// Size of an open file; the position is left where it was.
int64_t FileSizeOfHandle(std::FILE* file);
// Size of the file at exactly this path (no wildcards), -1 when there is none.
int64_t FileSizeByName(const std::string& path);
// Reads up to `size` bytes from the start of the file (-1: the whole file).
// Returns the bytes read and sets `size` to their count; empty and 0 on any failure.
std::vector<uint8_t> ReadFileToBuffer(const std::string& path, int64_t& size);
// Index of the first differing byte within `count`, -1 when equal.
int64_t FirstDifference(const uint8_t* a, const uint8_t* b, int64_t count);
// True when both files have equal bytes; `diff` gets the first differing offset or -1.
bool CompareFiles(const std::string& a, const std::string& b, int32_t& diff);
// Deletes the file, trying up to n + 1 times 1 ms apart; true when it is gone.
bool DeleteFileRetry(const std::string& path, int n);
bool FileExists(const std::string& path);
bool IsRegularFile(const std::string& path);

// Writes all bytes or fails; a short write (a full disk) is a failure.
bool WriteAll(std::FILE* file, const void* data, size_t count);

// A file error as the status shows it: the text, then the path and the system's
// reason for `error` (an errno value): "File create error! (/x/y.gb: No such file or directory)".
std::string FileErrorText(const std::string& text, const std::string& path, int error);

// Owns a FILE*; closes it on every way out.
class FileHandle {
 public:
  FileHandle() = default;
  // Opens `path` (UTF-8) like fopen.
  FileHandle(const std::string& path, const char* mode);
  explicit FileHandle(std::FILE* file) : file_(file) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
  FileHandle& operator=(FileHandle&& other) noexcept;

  std::FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Closes the file; false when buffered data could not be written out.
  bool Close();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace cartivo
