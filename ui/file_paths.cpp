#include "ui/file_paths.h"

#include <exception>

namespace cartivo {

namespace fs = std::filesystem;

fs::path PathOf(const QString& name) {
  try {
    return fs::path(name.toStdU16String());
  } catch (const std::exception&) {
    // Text the system cannot hold as a name (half of a UTF-16 pair, typed or
    // pasted): its replacement characters then name no file, and the engine says so.
    const QByteArray utf8 = name.toUtf8();
    return fs::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), static_cast<size_t>(utf8.size())));
  }
}

QString NameOf(const fs::path& path) {
  try {
    return QString::fromStdU16String(path.u16string());
  } catch (const std::exception&) {
    // A name that is not UTF-8 (a Linux file named in another encoding) is shown
    // as well as it can be.
    const std::u8string bytes = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
  }
}

std::string EnginePath(const QString& name) {
  const std::u8string utf8 = PathOf(name).u8string();
  return std::string(utf8.begin(), utf8.end());
}

QString ShownPath(const std::string& enginePath) {
  return NameOf(fs::path(std::u8string(enginePath.begin(), enginePath.end())));
}

}  // namespace cartivo
