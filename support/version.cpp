/*
 * Hands out the four version numbers that the build supplies as macros, and joins them with dots
 * into one text, so both forms come from one place.
 */
#include "support/version.h"

namespace cartivo {

bool GetFileVersion(const std::string& /*path*/, uint32_t& major, uint32_t& minor, uint32_t& release,
                    uint32_t& build) {
  major = CARTIVO_VERSION_MAJOR;
  minor = CARTIVO_VERSION_MINOR;
  release = CARTIVO_VERSION_RELEASE;
  build = CARTIVO_VERSION_BUILD;
  return true;
}

std::string VersionText() {
  uint32_t a = 0, b = 0, c = 0, d = 0;
  GetFileVersion("", a, b, c, d);
  return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
}

}  // namespace cartivo
