// Checksums of data as it streams past (a dump as it is written), so that a file
// can be checked against a list of known-good dumps without reading it again.
// CRC32 comes from zlib, SHA-1 and SHA-256 from libgcrypt: both exist for every
// system the program is built for, so the checksums are the same everywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace cartivo {

struct Digests {
  int64_t size = 0;
  std::string crc32;   // 8 lower-case hex digits
  std::string sha1;    // 40 lower-case hex digits
  std::string sha256;  // 64 lower-case hex digits
};

// The CRC32 of `bytes`, continuing from `crc` (0 to start).
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

class StreamDigests {
 public:
  StreamDigests();
  ~StreamDigests();
  StreamDigests(StreamDigests&&) noexcept;
  StreamDigests& operator=(StreamDigests&&) noexcept;

  void Update(std::span<const uint8_t> bytes);
  // The checksums of everything given so far.
  Digests Result() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The checksums of a whole file, read in pieces. False with `error` set
// ("PATH: reason") when it cannot be read to its end.
bool DigestFile(const std::string& path, Digests& out, std::string* error = nullptr);

}  // namespace cartivo
