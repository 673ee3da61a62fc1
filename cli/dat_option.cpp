#include "cli/cli.h"

namespace cartivo {

int LoadDatOption(const std::string& path, DatIndex& dat, std::string& why, bool readerBuilt) {
  // A build without the reader never looks at the file: whatever it holds, no
  // verdict could follow, and a run without one must not look like a run with one.
  if (!readerBuilt) {
    why = kNoDatReaderText;
    return kExitUsage;
  }
  return dat.Load(path, why) ? -1 : kExitFailed;
}

}  // namespace cartivo
