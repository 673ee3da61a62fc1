// Where the check file and the factory test's read-back files live:
// the setting CARTIVO_WORK_DIR when given, else the per-user data folder
// ($XDG_DATA_HOME, $HOME or the user's home from the password database), else,
// when none of those can be had (no home, or the password file's /nonexistent),
// a folder of the user's own: $XDG_RUNTIME_DIR/cartivo or $TMPDIR/cartivo-UID
// (mode 0700, owned by the user, not a link).
#pragma once

#include <string>

namespace cartivo {

std::string WorkFolder();  // with a trailing separator; created when missing; "" when none can be had
// WorkFolder with the home the password file gives for this user.
std::string WorkFolderFor(const std::string& passwordHome);
std::string CheckFilePath();     // CARTIVO.TMP
std::string TestRomFilePath();   // GBTestROM.gb
std::string TestSramFilePath();  // GBTestSRAM.sav

}  // namespace cartivo
