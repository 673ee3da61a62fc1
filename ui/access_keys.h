// The captions that carry an access key (the letter after '&'), in one place.
// Keys are chosen per view: the main window, the main window under the advanced
// panel, under the test panel, and the port test window; no two controls seen
// together share one. A control gets its caption from here when it is made and
// again whenever it gets it back (after Stop, after the right Ctrl key), so its
// key never changes. "&Stop" and "&Erase" take keys no other control uses.
#pragma once

namespace cartivo::captions {

// Shown in place of another caption for a while, on any view.
inline constexpr const char* kStop = "&Stop";
inline constexpr const char* kErase = "&Erase";

// The main window.
inline constexpr const char* kDataPage = "Data &Page:";
inline constexpr const char* kWriteCheck = "Write &Check";
inline constexpr const char* kFullWrite = "F&ull Write";
inline constexpr const char* kColor = "Co&lor";
inline constexpr const char* kAdd = "&Add";
inline constexpr const char* kRemove = "Remo&ve";  // "&Read" has R
inline constexpr const char* kRemoveAll = "Re&move All";
inline constexpr const char* kWrite = "&Write";
inline constexpr const char* kWriteSram = "Wr&ite SRAM";
inline constexpr const char* kRead = "&Read";
inline constexpr const char* kReadSram = "Rea&d SRAM";
inline constexpr const char* kFormat = "&Format";

// The advanced panel, with the window's Read and Write beside it.
inline constexpr const char* kReadSize = "Read Si&ze:";
inline constexpr const char* kToFile = "&To File:";
inline constexpr const char* kFromFile = "Fr&om File:";
inline constexpr const char* kBlankCheck = "&Blank Check";

// The test panel, with the window's Test below it.
inline constexpr const char* kTestFile = "Test F&ile:";
inline constexpr const char* kBlank = "&Blank";
inline constexpr const char* kTest = "&Test";
inline constexpr const char* kTestBlankCheck = "Blank &Check";  // "&Blank" has B

// The port test window.
inline constexpr const char* kPortWrite = "&Write";
inline constexpr const char* kPortRead = "&Read";
inline constexpr const char* kAutoRead = "&Auto read";
// The labels of the register fields: P0IO to P3IO, then P0 to P3. Four names
// share three letters, so the digits serve too; P3IO is never shown.
inline constexpr const char* kPortFields[8] = {"&P0IO", "P1&IO", "P2I&O", "P3IO", "P&0", "P&1", "P&2", "P&3"};

}  // namespace cartivo::captions
