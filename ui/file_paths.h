// Paths between the window and the engines. Qt holds a path as UTF-16 text; the
// engines take UTF-8. The way between the two goes through std::filesystem::path,
// which knows the system's own form of a name (bytes on Linux and macOS, wide
// characters on Windows), so a name with letters beyond ASCII (é, 日本) names the
// same file on every system, whatever the locale or code page.
#pragma once

#include <QString>
#include <filesystem>
#include <string>

namespace cartivo {

std::filesystem::path PathOf(const QString& name);
QString NameOf(const std::filesystem::path& path);

// The same, for the engines' UTF-8 paths.
std::string EnginePath(const QString& name);
QString ShownPath(const std::string& enginePath);

}  // namespace cartivo
