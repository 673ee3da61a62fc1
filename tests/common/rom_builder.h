// Synthetic Game Boy ROMs and card images for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cartivo::testing {

// The 48-byte boot logo of a valid header.
extern const uint8_t kBootLogo[48];

// A ROM of `size` bytes with a valid header: logo, title, size code for `size`
// (or `sizeCode` when given), and a byte pattern derived from `seed` elsewhere.
std::vector<uint8_t> MakeRom(const std::string& title, uint32_t size, uint8_t seed = 1, int sizeCode = -1);
// A ROM as the bank-switching test ROMs are made: each 16 KiB bank holds
// `codeBytes` of code and data at its start (bank 0 its header too) and 0xFF
// padding after it. 160 bytes a bank leave about 99 % of its 32-byte frames 0xFF,
// 1300 bytes about 92 %. Valid header and checksums.
std::vector<uint8_t> MakePaddedRom(const std::string& title, uint32_t size, uint32_t codeBytes,
                                   uint8_t seed = 1);
// The menu program the library carries ("REROZO").
std::vector<uint8_t> MenuResourceBytes();
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

// Sets or removes a variable of this process's environment, on every system.
void SetEnv(const char* name, const std::string& value);
void UnsetEnv(const char* name);

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// An erased chip image of `size` bytes (all 0xFF) with the given ROMs placed at offsets.
struct Placed {
  uint32_t address;
  std::vector<uint8_t> bytes;
};
void MakeChipImage(const std::string& path, uint32_t size, const std::vector<Placed>& contents);

}  // namespace cartivo::testing
