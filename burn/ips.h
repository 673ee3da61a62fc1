// IPS patches lying beside ROM files, applied to a temporary copy at write
// time. The ROM file itself is only ever read.
#pragma once

#include "support/status_text.h"

#include <string>
#include <vector>

namespace cartivo {

enum class IpsResult {
  NoPatch = 0,      // no patch file: the ROM is used as it is
  Patched = 1,      // the path now names the patched copy; the caller deletes it
  PatchError = -1,  // the patch exists but cannot be applied; nothing is left behind
};

// The caller's message for a patch error (shown with the window caption and the error icon)
// is kIpsPatchErrorText, with the other status texts.

// Folder of the ROM + its bare name + ".ips"; a path without a folder gives a
// name in the current folder.
std::string IpsPathFor(const std::string& romPath);
// Every file beside the ROM named as its patch, whatever the case of the
// extension (puzzle.ips, puzzle.IPS, puzzle.Ips), sorted by name.
std::vector<std::string> IpsCandidatesFor(const std::string& romPath);

// Applies the patch beside `path` to a fresh temporary copy of the ROM. On
// Patched, `path` names the copy; otherwise it is left unchanged. On PatchError
// `why` (when given) says what is wrong. Two candidate patches are an error:
// which one the user meant cannot be told.
IpsResult ApplyIpsPatch(std::string& path, std::string* why = nullptr);

}  // namespace cartivo
