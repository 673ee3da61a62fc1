#include "sim/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

 private:
  int fd_;
};

bool CreateFilled(const std::string& path, uint64_t size, uint8_t fill) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
  if (fd.get() < 0) return false;
  const std::vector<uint8_t> chunk(65536, fill);
  for (uint64_t done = 0; done < size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - done));
    const ssize_t wrote = ::write(fd.get(), chunk.data(), n);
    if (wrote <= 0) {
      ::unlink(path.c_str());
      return false;
    }
    done += static_cast<uint64_t>(wrote);
  }
  return true;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path, uint64_t createSize,
                                             uint8_t fill) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (createSize == 0 || !CreateFilled(path, createSize, fill)) return nullptr;
  }
  Fd fd(::open(path.c_str(), O_RDWR));
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    return nullptr;
  }
  const auto size = static_cast<size_t>(st.st_size);
  void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (data == MAP_FAILED) return nullptr;
  return std::unique_ptr<MappedFile>(new MappedFile(static_cast<uint8_t*>(data), size));
}

MappedFile::~MappedFile() {
  ::msync(data_, size_, MS_ASYNC);
  ::munmap(data_, size_);
}

}  // namespace cartivo
