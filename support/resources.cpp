#include "support/resources.h"

#include "support/file_util.h"
#include "support/outcome.h"

namespace cartivo {

// Name and type must both match exactly, case included; the first match wins. The span views the
// table's bytes and owns nothing.
std::span<const uint8_t> FindResource(const std::string& name, const std::string& type) {
  for (std::size_t i = 0; i < detail::kEmbeddedResourceCount; ++i) {
    const auto& r = detail::kEmbeddedResources[i];
    if (name == r.name && type == r.type) return {r.data, r.size};
  }
  return {};
}

namespace {
// True when every byte reached the file (flushed); the resource error box otherwise.
bool Written(bool ok, const std::string& name, const std::string& type, Notice* failed) {
  if (!ok && failed)
    *failed = {MessageLevel::Error, "资源错误", "找不到资源数据！\r\n" + name + "/" + type, MsgIcon::Error};
  return ok;
}
}  // namespace

bool SaveResourceToFile(const std::string& name, const std::string& type, const std::string& path,
                        Notice* failed) {
  const auto bytes = FindResource(name, type);
  if (bytes.empty()) return false;
  FileHandle file(path, "wb");
  const bool written = file && WriteAll(file.get(), bytes.data(), bytes.size());
  Written(file.Close() && written, name, type, failed);
  return true;
}

bool SaveResourceToFile(const std::string& name, const std::string& type, std::FILE* file, Notice* failed) {
  const auto bytes = FindResource(name, type);
  if (bytes.empty()) return false;
  Written(file && WriteAll(file, bytes.data(), bytes.size()) && std::fflush(file) == 0, name, type, failed);
  return true;
}

}  // namespace cartivo
