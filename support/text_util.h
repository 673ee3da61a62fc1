// Path, text, hexadecimal and byte-order helpers.
#pragma once

#include <cstdint>
#include <string>

namespace cartivo {

// The folder separator the program writes ('/': Windows takes it as well).
constexpr char kPathSeparator = '/';
// The separators a path the user gives may hold ('\' too on Windows).
#ifdef _WIN32
constexpr const char* kPathSeparators = "/\\";
#else
constexpr const char* kPathSeparators = "/";
#endif

// Appends the folder separator unless the path is empty or already ends in one.
std::string AddBackslash(const std::string& path);
// File name without its folder and its extension (from the last '.').
std::string BareFileName(const std::string& path);
// Folder part of a path, empty when there is none.
std::string FolderOf(const std::string& path);
std::string LeftPart(const std::string& text, size_t n);
std::string RightPart(const std::string& text, size_t n);
// Hex digits (optionally ending in H), at most 8; other characters count code - 48.
int64_t HexTextToValue(const std::string& text);
// Upper-case hex without leading zeros; 0 gives "".
std::string HexTrimmed(int32_t value);
// Upper-case hex, zero-padded to `width` digits.
std::string HexPadded(uint32_t value, int width);

template <typename T>
T ChooseValue(bool flag, T a, T b) {
  return flag ? a : b;
}

constexpr uint32_t ToBigEndian32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

inline uint32_t ReadLongLE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace cartivo

namespace cartivo {
// Card and ROM titles are single-byte text; shown as Latin-1 in UTF-8 front ends.
std::string Latin1ToUtf8(const std::string& bytes);
// Card and ROM titles are outside data: every control byte (C0, DEL and the C1
// range 0x80..0x9F of Latin-1) becomes `replacement`, so a title can neither drive
// a terminal nor hide inside a file name or a question. Other bytes stay.
std::string ReplaceTitleControls(const std::string& bytes, char replacement);
// A card or ROM title for a terminal, a message or a list: Latin-1 in UTF-8, with
// every control shown as '?'.
std::string DisplayTitle(const std::string& bytes);
// Latin-1 text in UTF-8, cut before the first character that would make it longer
// than `maxBytes` (a high byte takes two), so the cut never splits a character.
std::string Latin1ToUtf8Within(const std::string& bytes, size_t maxBytes);
// A JSON string literal (with quotes). Text that is not valid UTF-8 (a path in
// another encoding) has each stray byte escaped as U+FFFD, so the output stays JSON.
std::string JsonQuote(const std::string& utf8);
// A typed answer that means yes: "y" or "yes", in any case, blanks around it ignored.
bool IsYesAnswer(const std::string& answer);
}  // namespace cartivo
