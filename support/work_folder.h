// Where the check file and the factory test's read-back files live:
// the setting CARTIVO_WORK_DIR when given, else the per-user data folder.
#pragma once

#include <string>

namespace cartivo {

std::string WorkFolder();  // with a trailing separator; created when missing
std::string CheckFilePath();      // CARTIVO.TMP
std::string TestRomFilePath();    // GBTestROM.gb
std::string TestSramFilePath();   // GBTestSRAM.sav

}  // namespace cartivo
