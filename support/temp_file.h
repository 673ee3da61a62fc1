// Temporary files for patched copies and page images. Each name is a file
// created exclusively (mode 0600) inside a folder private to this process
// (mode 0700), so no other user can swap it or read it.
#pragma once

#include <string>

namespace cartivo {

// The system's folder for temporary files ($TMPDIR or /tmp), with a trailing separator.
std::string TempDirectory();
// Creates a new empty file with a unique name in `folder`; "" on failure.
std::string TempFileName(const std::string& folder);
// A path that no other file uses: an empty file just created in the private folder.
// Callers replace its content; "" when no file could be created.
std::string NewTempFileName();
// Why the last temporary name could not be had, naming the folder and the
// system's reason ("cannot create a temporary folder in "/x/": No such file or directory").
std::string TempFailure();

}  // namespace cartivo
