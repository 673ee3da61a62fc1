// Temporary files for patched copies and page images. Each name is a file
// created exclusively (mode 0600) inside a folder private to this process
// (mode 0700), so no other user can swap it or read it.
#pragma once

#include <string>

#include "support/file_util.h"

namespace cartivo {

// The system's folder for temporary files ($TMPDIR or /tmp), with a trailing separator.
std::string TempDirectory();
// Creates a new empty file with a unique name in `folder`; "" on failure.
std::string TempFileName(const std::string& folder);
// A path that no other file uses: an empty file just created in the private folder.
// Callers replace its content; "" when no file could be created.
std::string NewTempFileName();
// A new temporary file without a name (or whose name is gone at once) in the temp
// folder, open for reading and writing: it vanishes with its last descriptor, also
// when the process is killed, and leaves nothing behind there. Not open on failure
// (TempFailure() says why).
FileHandle NewAnonymousTempFile();
// Why the last temporary name could not be had, naming the folder and the
// system's reason ("cannot create a temporary folder in "/x/": No such file or directory").
std::string TempFailure();

}  // namespace cartivo
