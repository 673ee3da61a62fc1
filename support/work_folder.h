// Where the check file and the factory test's read-back files live:
// the setting CARTIVO_WORK_DIR when given, else the per-user data folder
// ($XDG_DATA_HOME, $HOME or the user's home from the password database).
#pragma once

#include <string>

namespace cartivo {

std::string WorkFolder();  // with a trailing separator; created when missing; "" when none can be had
std::string CheckFilePath();      // CARTIVO.TMP
std::string TestRomFilePath();    // GBTestROM.gb
std::string TestSramFilePath();   // GBTestSRAM.sav

}  // namespace cartivo
