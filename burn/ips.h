// IPS patches lying beside ROM files, applied to a temporary copy at write
// time. The ROM file itself is only ever read.
#pragma once

#include <string>

namespace cartivo {

enum class IpsResult {
  NoPatch = 0,     // no patch file: the ROM is used as it is
  Patched = 1,     // the path now names the patched copy; the caller deletes it
  PatchError = -1, // the patch exists but cannot be applied; nothing is left behind
};

// The caller's message for a patch error (shown with the window caption and the error icon).
inline constexpr const char* kIpsPatchErrorText = "IPS Patch error!";

// Folder of the ROM + its bare name + ".ips"; a path without a folder gives a
// name in the current folder.
std::string IpsPathFor(const std::string& romPath);

// Applies the patch beside `path` to a fresh temporary copy of the ROM. On
// Patched, `path` names the copy; otherwise it is left unchanged.
IpsResult ApplyIpsPatch(std::string& path);

}  // namespace cartivo
