#include "support/text_util.h"

#include <cctype>
#include <cstdio>
#include <string_view>

namespace cartivo {

std::string AddBackslash(const std::string& path) {
  if (path.empty() || std::string_view(kPathSeparators).find(path.back()) != std::string_view::npos)
    return path;
  return path + kPathSeparator;
}

// Keeps the trailing separator, so "a/b.gb" gives "a/" and a file name can be appended directly.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BareFileName(const std::string& path) {
  const auto slash = path.find_last_of(kPathSeparators);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Searched only after the folder is cut off, so a dot in a folder name does no harm. "a.b.gb"
  // gives "a.b", and ".gb" gives an empty name.
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string LeftPart(const std::string& text, size_t n) { return text.substr(0, n); }

std::string RightPart(const std::string& text, size_t n) {
  // The size test comes first because text.size() - n is unsigned and would wrap for a larger n.
  return n >= text.size() ? text : text.substr(text.size() - n);
}

int64_t HexTextToValue(const std::string& text) {
  if (text.empty()) return 0;
  std::string digits = text;
  if (digits.back() == 'H' || digits.back() == 'h') digits.pop_back();
  // Too many digits give 0, which a caller cannot tell from a real zero. The limit also keeps the
  // sum well inside 64 bits.
  if (digits.size() > 8) return 0;
  int64_t sum = 0;
  int64_t weight = 1;
  // Runs from the last digit with a growing weight: "1Fh" loses its suffix, then adds 15 * 1 and 1
  // * 16 to give 31.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, weight *= 16) {
    const int c = std::toupper(static_cast<unsigned char>(*it));
    const int digit = (c >= 'A' && c <= 'F') ? c - 'A' + 10 : c - 48;
    sum += digit * weight;
  }
  return sum;
}

std::string HexTrimmed(int32_t value) {
  if (value == 0) return "";
  char text[16];
  // The cast prints a negative value as its 32-bit pattern, so -1 gives "FFFFFFFF".
  std::snprintf(text, sizeof text, "%X", static_cast<uint32_t>(value));
  return text;
}

std::string HexPadded(uint32_t value, int width) {
  char text[24];
  // The width is a minimum: 0x12345 at width 4 still prints all five digits.
  std::snprintf(text, sizeof text, "%0*X", width, value);
  return text;
}

}  // namespace cartivo

namespace cartivo {

std::string Latin1ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Latin-1 codes equal the first 256 Unicode code points, so two bytes suffice: 0xE9 becomes
      // 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

namespace {

// Length of the valid UTF-8 sequence that starts text[at] (RFC 3629: no overlong
// forms, no surrogates, nothing past U+10FFFF), or 0 when it is not one.
size_t Utf8SequenceLength(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // `at` must lie inside the text; there is no check for it here.
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The narrowed second-byte ranges keep out overlong forms (after 0xE0 and 0xF0), surrogates
    // (after 0xED) and values past U+10FFFF (after 0xF4).
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must precede the reads below, which would otherwise run past a sequence cut off at the end of
  // the text.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

void AppendEscape(std::string& out, unsigned code) {
  char esc[8];
  std::snprintf(esc, sizeof esc, "\\u%04x", code);
  out += esc;
}

}  // namespace

std::string JsonQuote(const std::string& utf8) {
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const size_t length = Utf8SequenceLength(utf8, i);
    if (length == 0) {
      AppendEscape(out, 0xFFFD);
      ++i;
      continue;
    }
    // DEL and the C1 controls (U+0080..U+009F) are legal raw in JSON, but a
    // terminal showing the output would act on them: escaped, they mean the same.
    if (c == 0x7F || (c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0)) {
      AppendEscape(out, c == 0x7F ? 0x7Fu : static_cast<unsigned char>(utf8[i + 1]));
      i += length;
      continue;
    }
    if (length > 1) {
      out.append(utf8, i, length);
      i += length;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          AppendEscape(out, c);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
  return out + "\"";
}

bool IsYesAnswer(const std::string& answer) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  size_t from = 0, to = answer.size();
  while (from < to && blank(answer[from])) ++from;
  while (to > from && blank(answer[to - 1])) --to;
  // Only the ends were trimmed: "y es" is not a yes, and neither is an empty or blank answer.
  std::string word;
  for (size_t i = from; i < to; ++i) {
    word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(answer[i]))));
  }
  return word == "y" || word == "yes";
}

}  // namespace cartivo

namespace cartivo {

std::string ReplaceTitleControls(const std::string& bytes, char replacement) {
  std::string clean = bytes;
  for (char& c : clean) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) c = replacement;
  }
  return clean;
}

std::string DisplayTitle(const std::string& bytes) { return Latin1ToUtf8(ReplaceTitleControls(bytes, '?')); }

std::string Latin1ToUtf8Within(const std::string& bytes, size_t maxBytes) {
  size_t fits = 0;
  size_t length = 0;
  for (const unsigned char c : bytes) {
    const size_t width = c < 0x80 ? 1 : 2;
    // Stops at the first character that does not fit, even if a narrower one follows: "a", 0xE9,
    // "b" within 2 bytes gives just "a".
    if (length + width > maxBytes) break;
    length += width;
    ++fits;
  }
  return Latin1ToUtf8(bytes.substr(0, fits));
}

}  // namespace cartivo
