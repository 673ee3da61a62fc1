/*
 * Wraps stdio and std::filesystem so that callers get plain results instead of exceptions from
 * file errors. FileHandle owns the stream that the read and compare functions work on, so their
 * early returns close it. Paths are UTF-8 and go through the platform layer before they reach the
 * system.
 */
#include "support/file_util.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "support/platform.h"

namespace cartivo {

FileHandle::FileHandle(const std::string& path, const char* mode) : file_(platform::OpenStdio(path, mode)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    // The old stream is closed first or it would leak; the source is then emptied so that only one
    // handle closes the stream.
    Close();
    file_ = other.file_;
    other.file_ = nullptr;
  }
  return *this;
}

bool FileHandle::Close() {
  if (!file_) return true;
  const bool ok = std::fclose(file_) == 0;
  // Cleared even when fclose fails: the stream is gone either way, and a second fclose on it would
  // be undefined.
  file_ = nullptr;
  return ok;
}

int64_t FileSizeOfHandle(std::FILE* file) {
  if (!file) return 0;
  const long here = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  // Zero also stands for a null handle or a position that cannot be told.
  return size < 0 ? 0 : size;
}

// The path is taken as it is: file names here may hold '[', '*' or '?' ("Game [a].gb"),
// and a pattern match would report the size of some other file.
int64_t FileSizeByName(const std::string& path) { return platform::SizeAt(platform::PathFromUtf8(path)); }

std::vector<uint8_t> ReadFileToBuffer(const std::string& path, int64_t& size) {
  FileHandle file(path, "rb");
  if (!file || !IsRegularFile(path)) {
    size = 0;
    return {};
  }
  // Only -1 asks for the whole file; zero or another negative size gives an empty buffer.
  if (size == -1) size = FileSizeOfHandle(file.get());
  if (size <= 0) {
    size = 0;
    return {};
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  const size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
  // Shrunk to what was read: asking for 100 bytes of a 40-byte file returns 40 and sets `size` to
  // 40.
  buffer.resize(got);
  size = static_cast<int64_t>(got);
  return buffer;
}

int64_t FirstDifference(const uint8_t* a, const uint8_t* b, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return i;
  }
  return -1;
}

bool CompareFiles(const std::string& a, const std::string& b, int32_t& diff) {
  // Stays -1 when a file cannot be read or the sizes differ, so false with -1 means no differing
  // byte was located.
  diff = -1;
  FileHandle fa(a, "rb");
  FileHandle fb(b, "rb");
  if (!fa || !fb) return false;
  if (FileSizeOfHandle(fa.get()) != FileSizeOfHandle(fb.get())) return false;
  constexpr size_t kChunk = 65536;
  std::vector<uint8_t> ba(kChunk), bb(kChunk);
  int64_t compared = 0;
  for (;;) {
    const size_t na = std::fread(ba.data(), 1, kChunk, fa.get());
    const size_t nb = std::fread(bb.data(), 1, kChunk, fb.get());
    if (na != nb) return false;
    // A read error (a folder, a failing disk) must not pass as "equal".
    if (std::ferror(fa.get()) || std::ferror(fb.get())) return false;
    if (na == 0) return true;
    const int64_t at = FirstDifference(ba.data(), bb.data(), static_cast<int64_t>(na));
    if (at >= 0) {
      // Offset in the whole file: index 10 of the second chunk gives 65536 + 10 = 65546.
      diff = static_cast<int32_t>(compared + at);
      return false;
    }
    compared += static_cast<int64_t>(na);
  }
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // Links are not followed, so a dangling link exists here, while IsRegularFile judges the link's
  // target.
  return std::filesystem::exists(std::filesystem::symlink_status(platform::PathFromUtf8(path), ec));
}

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(platform::PathFromUtf8(path), ec);
}

bool DeleteFileRetry(const std::string& path, int n) {
  for (int round = 0; round <= n; ++round) {
    // Nothing at the path counts as success, without a removal or a wait.
    if (!FileExists(path)) return true;
    platform::RemoveFile(platform::PathFromUtf8(path));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool WriteAll(std::FILE* file, const void* data, size_t count) {
  if (!file) return false;
  // Zero bytes succeed without a call to fwrite, whose return of 0 would say nothing.
  return count == 0 || std::fwrite(data, 1, count, file) == count;
}

std::string FileErrorText(const std::string& text, const std::string& path, int error) {
  return text + " (" + path + ": " + std::strerror(error) + ")";
}

}  // namespace cartivo
