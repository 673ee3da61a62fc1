#pragma once

#include <cstdint>
#include <string>

namespace cartivo {

// The program's version (major.minor.release.build), compiled in from the build.
// `path` names the program file; every program here carries the same version.
bool GetFileVersion(const std::string& path, uint32_t& major, uint32_t& minor, uint32_t& release,
                    uint32_t& build);
std::string VersionText();

}  // namespace cartivo
