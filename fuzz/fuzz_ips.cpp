// IPS patcher: any patch file beside a fixed ROM either applies to a fresh copy
// or is a patch error; the ROM keeps its bytes and no copy is left behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "burn/ips.h"
#include "fuzz/fuzz_util.h"
#include "support/file_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cartivo;
  static const fuzz::ScratchDir dir;
  static const std::vector<uint8_t> rom = [] {
    std::vector<uint8_t> bytes(0x8000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    return bytes;
  }();
  const std::string romPath = dir.Path() + "/game.gb";
  fuzz::WriteBytes(romPath, rom.data(), rom.size());
  fuzz::WriteBytes(dir.Path() + "/game.ips", data, size);

  std::string path = romPath;
  const IpsResult result = ApplyIpsPatch(path);
  if (result == IpsResult::Patched) {
    if (path == romPath || !IsRegularFile(path)) std::abort();  // the copy is what is written
    if (FileSizeByName(path) < static_cast<int64_t>(rom.size())) std::abort();
    DeleteFileRetry(path, 10);
  } else if (path != romPath) {
    std::abort();  // no copy on a patch error
  }
  if (fuzz::ReadBytes(romPath) != rom) std::abort();
  return 0;
}
