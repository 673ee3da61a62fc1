// Lists of known-good dumps in a build without an XML reader (the Windows
// cross-build has no pugixml): a DAT file is refused plainly, and nothing is
// ever reported as matching. Other builds use dat_index.cpp.
#include "support/dat_index.h"

namespace cartivo {

namespace {
constexpr const char* kNoDatReader = "this build has no DAT reader (pugixml)";
}  // namespace

bool DatIndex::Load(const std::string& path, std::string& error) {
  error = path + ": " + kNoDatReader;
  return false;
}

const DatEntry* DatIndex::Find(const Digests&) const { return nullptr; }

std::string DatVerdict(const DatIndex&, const Digests&) { return kNoDatReader; }

std::string DatVerdict(const DatIndex&, const std::string&) { return kNoDatReader; }

}  // namespace cartivo
