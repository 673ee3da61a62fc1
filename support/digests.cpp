#include "support/digests.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/file_util.h"

namespace cartivo {

namespace {
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

MdCtx NewDigest(const EVP_MD* md) {
  MdCtx ctx(EVP_MD_CTX_new());
  if (ctx && EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) ctx.reset();
  return ctx;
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
std::string Finish(const MdCtx& running) {
  if (!running) return "";
  MdCtx copy(EVP_MD_CTX_new());
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (!copy || EVP_MD_CTX_copy_ex(copy.get(), running.get()) != 1 ||
      EVP_DigestFinal_ex(copy.get(), out, &length) != 1) {
    return "";
  }
  return Hex(out, length);
}
}  // namespace

struct StreamDigests::State {
  int64_t size = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  MdCtx sha1 = NewDigest(EVP_sha1());
  MdCtx sha256 = NewDigest(EVP_sha256());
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
StreamDigests::~StreamDigests() = default;
StreamDigests::StreamDigests(StreamDigests&&) noexcept = default;
StreamDigests& StreamDigests::operator=(StreamDigests&&) noexcept = default;

void StreamDigests::Update(std::span<const uint8_t> bytes) {
  State& s = *state_;
  s.size += static_cast<int64_t>(bytes.size());
  // zlib takes at most a uInt at a time.
  for (size_t at = 0; at < bytes.size();) {
    const auto n = static_cast<uInt>(std::min<size_t>(bytes.size() - at, 1u << 30));
    s.crc = crc32(s.crc, bytes.data() + at, n);
    at += n;
  }
  if (s.sha1) EVP_DigestUpdate(s.sha1.get(), bytes.data(), bytes.size());
  if (s.sha256) EVP_DigestUpdate(s.sha256.get(), bytes.data(), bytes.size());
}

Digests StreamDigests::Result() const {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08lx", static_cast<unsigned long>(state_->crc));
  return {state_->size, crc, Finish(state_->sha1), Finish(state_->sha256)};
}

bool DigestFile(const std::string& path, Digests& out, std::string* error) {
  const auto fail = [&](int code) {
    if (error) *error = path + ": " + (code ? std::strerror(code) : "not a regular file");
    return false;
  };
  // A pipe or a device has no end to read to.
  if (!IsRegularFile(path)) return fail(FileExists(path) ? 0 : ENOENT);
  FileHandle file(path, "rb");
  if (!file) return fail(errno);
  StreamDigests digests;
  std::vector<uint8_t> piece(64 * 1024);
  for (;;) {
    const size_t n = std::fread(piece.data(), 1, piece.size(), file.get());
    digests.Update(std::span(piece.data(), n));
    if (n < piece.size()) break;
  }
  if (std::ferror(file.get())) return fail(EIO);
  out = digests.Result();
  return true;
}

}  // namespace cartivo
