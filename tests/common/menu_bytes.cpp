// The menu program's bytes for tests (declared in rom_builder.h), apart from the
// ROM builder so that a test that needs no menu links without the library's resources.
#include "common/rom_builder.h"
#include "support/resources.h"

namespace cartivo::testing {

std::vector<uint8_t> MenuResourceBytes() {
  const auto bytes = FindResource(kMenuResource, kMenuResourceType);
  return {bytes.begin(), bytes.end()};
}

}  // namespace cartivo::testing
