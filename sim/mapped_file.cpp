/*
 * Turns a path into a locked, shared mapping of a regular file, or into plain memory when a
 * read-only caller names a missing one. The path is checked first, a missing file is created if
 * the caller gave a size, and the opened handle is then checked again, locked and mapped, in that
 * order. Each failure returns null with a reason, and the handles already opened close themselves
 * on the way out. The object keeps the file beside the mapping, because the lock and the later
 * size and identity checks need it.
 */
#include "sim/mapped_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "support/platform.h"

namespace cartivo {

namespace {

namespace fs = std::filesystem;

// Writes the fill in 64 KiB pieces, the last one cut to what remains: 100000 bytes go out as 65536
// and 34464. Creation is exclusive, so a file that appeared since the caller's check is not
// overwritten.
bool CreateFilled(const std::string& path, uint64_t size, uint8_t fill, platform::SysError& error) {
  platform::File file =
      platform::CreateExclusive(platform::PathFromUtf8(path), platform::NewFileRights::ReadableByAll, &error);
  if (!file) return false;
  const std::vector<uint8_t> chunk(65536, fill);
  for (uint64_t done = 0; done < size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - done));
    error = platform::WriteAll(file, {chunk.data(), n});
    if (error) {
      // A half-filled file is closed and removed, or the next Open would accept it as a complete,
      // smaller image.
      file.Close();
      std::error_code ignored;
      fs::remove(platform::PathFromUtf8(path), ignored);
      return false;
    }
    done += n;
  }
  return true;
}

std::unique_ptr<MappedFile> Fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return nullptr;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path, uint64_t createSize, uint8_t fill,
                                             std::string* why, bool readOnly) {
  std::error_code ec;
  const fs::file_status status = fs::status(platform::PathFromUtf8(path), ec);
  platform::SysError error;
  if (!fs::exists(status)) {
    // A status that could not be read, for example for lack of permission, also counts as not
    // existing; only a plain not_found may lead to creation.
    if (status.type() != fs::file_type::not_found) {
      return Fail(why, "cannot be opened: " + ec.message());
    }
    if (createSize == 0) return Fail(why, "does not exist");
    if (readOnly) {
      platform::Mapping memory = platform::Mapping::Anonymous(static_cast<size_t>(createSize), &error);
      if (!memory) return Fail(why, "cannot be mapped: " + error.text);
      std::memset(memory.data(), fill, memory.size());
      return std::unique_ptr<MappedFile>(new MappedFile(platform::File(), std::move(memory), false));
    }
    if (!CreateFilled(path, createSize, fill, error)) return Fail(why, "cannot be created: " + error.text);
  } else if (fs::is_directory(status)) {
    return Fail(why, "is a folder, not a file");
  } else if (!fs::is_regular_file(status)) {
    // Opening a FIFO or a device could block or have effects of its own.
    return Fail(why, "is not a regular file");
  }
  platform::File file = platform::OpenExisting(
      platform::PathFromUtf8(path), readOnly ? platform::Access::Read : platform::Access::ReadWrite, &error);
  if (!file) return Fail(why, "cannot be opened: " + error.text);
  const int64_t size = platform::SizeOf(file);
  if (size < 0) return Fail(why, "cannot be opened: " + platform::LastError().text);
  // Asked of the open handle this time: the path may have come to name something else since the
  // first check.
  if (platform::KindOf(file) != platform::FileKind::Regular) return Fail(why, "is not a regular file");
  if (size == 0) return Fail(why, "is empty (0 bytes)");
  // The lock is taken before mapping, so no bytes are shared with a program that already holds the
  // file.
  switch (platform::LockExclusive(file, &error)) {
    case platform::LockResult::Locked:
      break;
    case platform::LockResult::InUse:
      return Fail(why, "is in use by another program");
    case platform::LockResult::Failed:
      return Fail(why, "cannot be locked: " + error.text);
  }
  platform::Mapping mapping = platform::Mapping::OfFile(file, static_cast<size_t>(size), !readOnly, &error);
  if (!mapping) return Fail(why, "cannot be mapped: " + error.text);
  return std::unique_ptr<MappedFile>(new MappedFile(std::move(file), std::move(mapping), !readOnly));
}

// Memory without a file cannot shrink and is always intact. A file that has grown still passes,
// since the mapped part is all there.
bool MappedFile::Intact() const {
  return !file_ || platform::SizeOf(file_) >= static_cast<int64_t>(mapping_.size());
}

bool MappedFile::IsFile(const std::string& path) const {
  return file_ && platform::SameFile(file_, platform::PathFromUtf8(path));
}

// The mapping goes first, then the file (which releases the lock).
MappedFile::~MappedFile() { mapping_ = platform::Mapping(); }

}  // namespace cartivo
