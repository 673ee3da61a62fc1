/*
 * Stores the chosen DAT path in QSettings and keeps one loaded index in memory, matched by path,
 * size and modification time. Get hands out a shared pointer, so an index a caller still holds
 * outlives its replacement here.
 */
#include "ui/dat_setting.h"

#include <QSettings>
#include <QVariant>
#include <filesystem>

namespace cartivo {

QString DatFileChoice() {
  const QSettings settings("Cartivo", "Cartivo");
  if (settings.contains(kDatFileSetting)) return settings.value(kDatFileSetting).toString();
  return qEnvironmentVariable(kDatEnvironment);
}

void SetDatFileChoice(const QString& path) {
  QSettings("Cartivo", "Cartivo").setValue(kDatFileSetting, path);
}

std::shared_ptr<const DatIndex> DatCache::Get(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Size and time are read before the load, so a change made while loading shows as a mismatch on
  // the next call.
  const auto size = static_cast<int64_t>(fs::file_size(path, ec));
  const int64_t modified = ec ? 0 : fs::last_write_time(path, ec).time_since_epoch().count();
  if (ec) {
    // Load reports why (a missing file, a folder) with the path.
    index_.reset();
  } else if (index_ && path == path_ && size == size_ && modified == modified_) {
    return index_;
  }
  auto index = std::make_shared<DatIndex>();
  if (!index->Load(path, error)) {
    index_.reset();
    path_.clear();
    return nullptr;
  }
  path_ = path;
  size_ = size;
  modified_ = modified;
  index_ = std::move(index);
  return index_;
}

}  // namespace cartivo
