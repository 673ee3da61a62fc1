// The DAT file (a list of known-good dumps) the window holds what it reads
// against: chosen in the window and remembered in the setting kDatFileSetting,
// else CARTIVO_DAT from the environment. Loaded once and again only when the
// file changed.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "support/dat_index.h"

namespace cartivo {

// The DAT file in use: the setting when it was ever set ("" = none chosen, also
// over the environment), else CARTIVO_DAT; "" for none.
QString DatFileChoice();
// Remembers `path` ("" = no DAT file).
void SetDatFileChoice(const QString& path);

class DatCache {
 public:
  // The index of the DAT file at `path`, loaded when it is not the one held or
  // the file changed since; null with `error` set when it cannot be used.
  std::shared_ptr<const DatIndex> Get(const std::string& path, std::string& error);

 private:
  std::string path_;
  int64_t size_ = -1;
  int64_t modified_ = 0;
  std::shared_ptr<const DatIndex> index_;
};

}  // namespace cartivo
