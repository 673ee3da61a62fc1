/*
 * Computes size, CRC32, SHA-1 and SHA-256 in one pass over data that arrives in pieces. Update
 * feeds the same bytes to zlib and to two libgcrypt handles kept in State, and Result formats the
 * totals without ending the stream, so more data may follow. DigestFile drives the same class over
 * a file on disk. When libgcrypt cannot supply a digest, its text is empty while size and CRC32
 * still count.
 */
#include "support/digests.h"

#include <gcrypt.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <vector>

#include "support/platform.h"

namespace cartivo {

namespace {
// libgcrypt wants its version checked once before any other call. Nothing here
// keeps secrets, so it runs without its locked memory pool.
bool DigestLibraryReady() {
  // Runs once, even with several threads; a failed version check stays failed for the whole run.
  static const bool ready = [] {
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
    return true;
  }();
  return ready;
}

struct MdClose {
  void operator()(gcry_md_hd_t md) const { gcry_md_close(md); }
};
using Md = std::unique_ptr<std::remove_pointer_t<gcry_md_hd_t>, MdClose>;

Md NewDigest(int algorithm) {
  gcry_md_hd_t md = nullptr;
  // The library check must come first, since it sets libgcrypt up before a handle is opened.
  if (!DigestLibraryReady() || gcry_md_open(&md, algorithm, 0) != 0) return nullptr;
  return Md(md);
}

std::string Hex(const unsigned char* bytes, unsigned length) {
  std::string text;
  char two[3];
  for (unsigned i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    text += two;
  }
  return text;
}

// A copy finishes the digest and leaves the running one untouched.
std::string Finish(const Md& running, int algorithm) {
  // Empty text means the digest is not available, so it must not be compared as a checksum.
  if (!running) return "";
  gcry_md_hd_t copy = nullptr;
  if (gcry_md_copy(&copy, running.get()) != 0) return "";
  const Md owned(copy);
  const unsigned char* out = gcry_md_read(copy, algorithm);
  return out ? Hex(out, gcry_md_get_algo_dlen(algorithm)) : "";
}
}  // namespace

// Defined here to keep the libgcrypt types out of the header.
struct StreamDigests::State {
  int64_t size = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  Md sha1 = NewDigest(GCRY_MD_SHA1);
  Md sha256 = NewDigest(GCRY_MD_SHA256);
};

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  uLong running = crc;
  // zlib takes at most a uInt at a time.
  for (size_t at = 0; at < bytes.size();) {
    const auto n = static_cast<uInt>(std::min<size_t>(bytes.size() - at, 1u << 30));
    running = crc32(running, bytes.data() + at, n);
    at += n;
  }
  return static_cast<uint32_t>(running);
}

StreamDigests::StreamDigests() : state_(std::make_unique<State>()) {}
// The destructor and moves are defaulted here because unique_ptr needs the complete State to
// delete it. A moved-from object has no state and must not get Update or Result.
StreamDigests::~StreamDigests() = default;
StreamDigests::StreamDigests(StreamDigests&&) noexcept = default;
StreamDigests& StreamDigests::operator=(StreamDigests&&) noexcept = default;

void StreamDigests::Update(std::span<const uint8_t> bytes) {
  State& s = *state_;
  s.size += static_cast<int64_t>(bytes.size());
  // zlib takes at most a uInt at a time.
  for (size_t at = 0; at < bytes.size();) {
    // Capped at 1 GiB a call: 2.5 GiB takes three calls, each continuing from the last CRC. An
    // empty span makes none.
    const auto n = static_cast<uInt>(std::min<size_t>(bytes.size() - at, 1u << 30));
    s.crc = crc32(s.crc, bytes.data() + at, n);
    at += n;
  }
  if (s.sha1) gcry_md_write(s.sha1.get(), bytes.data(), bytes.size());
  if (s.sha256) gcry_md_write(s.sha256.get(), bytes.data(), bytes.size());
}

Digests StreamDigests::Result() const {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08lx", static_cast<unsigned long>(state_->crc));
  return {state_->size, crc, Finish(state_->sha1, GCRY_MD_SHA1), Finish(state_->sha256, GCRY_MD_SHA256)};
}

bool DigestFile(const std::string& path, Digests& out, std::string* error) {
  const auto fail = [&](int code) {
    if (error) *error = path + ": " + (code ? std::strerror(code) : "not a regular file");
    return false;
  };
  // A pipe or a device has no end to read to.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(platform::PathFromUtf8(path), ec)) {
    // The link itself is looked at, so a dangling link reports "not a regular file", not a missing
    // one.
    return fail(std::filesystem::exists(std::filesystem::symlink_status(platform::PathFromUtf8(path), ec))
                    ? 0
                    : ENOENT);
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::OpenStdio(path, "rb"), &std::fclose);
  if (!file) return fail(errno);
  StreamDigests digests;
  std::vector<uint8_t> piece(64 * 1024);
  for (;;) {
    const size_t n = std::fread(piece.data(), 1, piece.size(), file.get());
    digests.Update(std::span(piece.data(), n));
    // A short read means the end or an error; ferror below tells which. A file of exactly 65536
    // bytes needs a second read, which gives 0.
    if (n < piece.size()) break;
  }
  if (std::ferror(file.get())) return fail(EIO);
  // `out` is written on success only.
  out = digests.Result();
  return true;
}

}  // namespace cartivo
