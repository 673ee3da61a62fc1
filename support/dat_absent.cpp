// The DAT side of a build made without pugixml (the Windows cross-build here):
// no list is ever read, so no file is said to match one, and whoever names a
// list is told why.
#include "support/dat_index.h"

namespace cartivo {

bool DatReaderBuilt() { return false; }

bool DatIndex::Load(const std::string&, std::string& error) {
  byCrc_.clear();
  sha1Only_.clear();
  error = kNoDatReaderText;
  return false;
}

const DatEntry* DatIndex::Find(const Digests&) const { return nullptr; }

std::string DatVerdict(const DatIndex&, const Digests&) {
  return std::string("cannot be checked against the DAT (") + kNoDatReaderText + ")";
}

std::string DatVerdict(const DatIndex& dat, const std::string&) { return DatVerdict(dat, Digests{}); }

}  // namespace cartivo
