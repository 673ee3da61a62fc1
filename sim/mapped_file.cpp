#include "sim/mapped_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace cartivo {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool CreateFilled(const std::string& path, uint64_t size, uint8_t fill) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (fd.get() < 0) return false;
  const std::vector<uint8_t> chunk(65536, fill);
  for (uint64_t done = 0; done < size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - done));
    const ssize_t wrote = ::write(fd.get(), chunk.data(), n);
    if (wrote <= 0) {
      const int error = wrote < 0 ? errno : ENOSPC;
      ::unlink(path.c_str());
      errno = error;
      return false;
    }
    done += static_cast<uint64_t>(wrote);
  }
  return true;
}

std::unique_ptr<MappedFile> Fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return nullptr;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path, uint64_t createSize,
                                             uint8_t fill, std::string* why, bool readOnly) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return Fail(why, std::string("cannot be opened: ") + std::strerror(errno));
    if (createSize == 0) return Fail(why, "does not exist");
    if (readOnly) {
      const auto size = static_cast<size_t>(createSize);
      void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (data == MAP_FAILED) return Fail(why, std::string("cannot be mapped: ") + std::strerror(errno));
      std::memset(data, fill, size);
      return std::unique_ptr<MappedFile>(new MappedFile(-1, static_cast<uint8_t*>(data), size, false));
    }
    if (!CreateFilled(path, createSize, fill)) {
      return Fail(why, std::string("cannot be created: ") + std::strerror(errno));
    }
  } else if (S_ISDIR(st.st_mode)) {
    return Fail(why, "is a folder, not a file");
  } else if (!S_ISREG(st.st_mode)) {
    // Opening a FIFO or a device could block or have effects of its own.
    return Fail(why, "is not a regular file");
  }
  Fd fd(::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return Fail(why, std::string("cannot be opened: ") + std::strerror(errno));
  if (::fstat(fd.get(), &st) != 0) return Fail(why, std::string("cannot be opened: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return Fail(why, "is not a regular file");
  if (st.st_size == 0) return Fail(why, "is empty (0 bytes)");
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    return Fail(why, errno == EWOULDBLOCK ? "is in use by another program"
                                          : std::string("cannot be locked: ") + std::strerror(errno));
  }
  const auto size = static_cast<size_t>(st.st_size);
  void* data = ::mmap(nullptr, size, readOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED,
                      fd.get(), 0);
  if (data == MAP_FAILED) return Fail(why, std::string("cannot be mapped: ") + std::strerror(errno));
  return std::unique_ptr<MappedFile>(
      new MappedFile(fd.release(), static_cast<uint8_t*>(data), size, !readOnly));
}

bool MappedFile::Intact() const {
  if (fd_ < 0) return true;
  struct stat st {};
  return ::fstat(fd_, &st) == 0 && static_cast<uint64_t>(st.st_size) >= size_;
}

bool MappedFile::IsFile(const std::string& path) const {
  struct stat mine {};
  struct stat other {};
  return fd_ >= 0 && ::fstat(fd_, &mine) == 0 && ::stat(path.c_str(), &other) == 0 &&
         mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

MappedFile::~MappedFile() {
  if (fd_ >= 0) ::msync(data_, size_, MS_ASYNC);
  ::munmap(data_, size_);
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace cartivo
