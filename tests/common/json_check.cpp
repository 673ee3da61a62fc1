/*
 * Checks JSON text by recursive descent over a single cursor, building no values. Each parse
 * method starts at the character that made its caller choose it and, on success, leaves the cursor
 * just past what it accepted. On failure it returns false up the whole chain, and the message
 * recorded first, with its byte offset, becomes the result. The text is held by reference, so it
 * has to outlive the check.
 */
#include "common/json_check.h"

#include <cstdint>

namespace cartivo::testing {

namespace {

class Checker {
 public:
  explicit Checker(const std::string& text) : t_(text) {}

  std::string Run() {
    Blanks();
    // Value would also accept an array, a string or a bare number at the top, so the object rule
    // is enforced here.
    if (Peek() != '{') return Fail("not an object");
    if (!Value()) return problem_;
    Blanks();
    if (at_ != t_.size()) return Fail("text after the value");
    return "";
  }

 private:
  // The end of the text reads as '\0', which matches no JSON token, so callers need no bounds
  // check of their own.
  char Peek() const { return at_ < t_.size() ? t_[at_] : '\0'; }
  std::string Fail(const std::string& what) {
    // The first problem wins: when String fails inside Object, the later "expected a member name"
    // doesn't replace the more exact message.
    if (problem_.empty()) problem_ = what + " at offset " + std::to_string(at_);
    return problem_;
  }
  bool Bad(const std::string& what) {
    Fail(what);
    return false;
  }
  void Blanks() {
    // Just the four blanks JSON allows; isspace would also let through vertical tab and form feed.
    while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\t' || t_[at_] == '\n' || t_[at_] == '\r'))
      ++at_;
  }
  // Looks no further than the word: in "truex" the x is left for the caller, which rejects it.
  bool Literal(const char* word) {
    const std::string w = word;
    if (t_.compare(at_, w.size(), w) != 0) return Bad("bad literal");
    at_ += w.size();
    return true;
  }
  bool Value() {
    Blanks();
    switch (Peek()) {
      case '{':
        return Object();
      case '[':
        return Array();
      case '"':
        return String();
      case 't':
        return Literal("true");
      case 'f':
        return Literal("false");
      case 'n':
        return Literal("null");
      default:
        // Stray characters and the end of the text land here too and give "expected a value", as
        // does the ']' in "[1,]".
        return Number();
    }
  }
  bool Object() {
    ++at_;
    Blanks();
    if (Peek() == '}') return ++at_, true;
    for (;;) {
      // Reached again after a comma, so a '}' here, as in {"a":1,}, is refused.
      Blanks();
      if (Peek() != '"' || !String()) return Bad("expected a member name");
      Blanks();
      if (Peek() != ':') return Bad("expected ':'");
      ++at_;
      if (!Value()) return false;
      Blanks();
      if (Peek() == ',') {
        ++at_;
        continue;
      }
      if (Peek() == '}') return ++at_, true;
      return Bad("expected ',' or '}'");
    }
  }
  bool Array() {
    ++at_;
    Blanks();
    if (Peek() == ']') return ++at_, true;
    for (;;) {
      if (!Value()) return false;
      Blanks();
      if (Peek() == ',') {
        ++at_;
        continue;
      }
      if (Peek() == ']') return ++at_, true;
      return Bad("expected ',' or ']'");
    }
  }
  // Records no problem itself; each caller names the part that lacks digits.
  bool Digits() {
    const size_t from = at_;
    while (Peek() >= '0' && Peek() <= '9') ++at_;
    return at_ > from;
  }
  bool Number() {
    if (Peek() == '-') ++at_;
    // A leading zero stands alone: in "01" the number ends after the 0 and the caller trips over
    // the 1.
    if (Peek() == '0') {
      ++at_;
    } else if (!Digits()) {
      return Bad("expected a value");
    }
    if (Peek() == '.') {
      ++at_;
      if (!Digits()) return Bad("bad fraction");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (!Digits()) return Bad("bad exponent");
    }
    return true;
  }
  bool Hex4(uint32_t& code) {
    code = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      const char c = Peek();
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return Bad("bad \\u escape");
      // "00e9" gives 0, 0, 14, then 14 * 16 + 9 = 233.
      code = code * 16 + static_cast<uint32_t>(digit);
    }
    return true;
  }
  // One UTF-8 character (RFC 3629), raw in the string.
  bool Utf8() {
    const auto byte = [&](size_t i) -> unsigned {
      // Past the end reads as 0, outside every range below, so a character cut short fails.
      return i < t_.size() ? static_cast<unsigned char>(t_[i]) : 0u;
    };
    const unsigned lead = byte(at_);
    size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the range of the second byte
    // C0 and C1 could only start overlong forms, so they are refused as lead bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // Below A0 the character would fit in two bytes: E0 80 80 is an overlong U+0000.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      return Bad("not UTF-8");
    }
    if (byte(at_ + 1) < low || byte(at_ + 1) > high) return Bad("not UTF-8");
    for (size_t i = 2; i < length; ++i) {
      if (byte(at_ + i) < 0x80 || byte(at_ + i) > 0xBF) return Bad("not UTF-8");
    }
    at_ += length;
    return true;
  }
  bool String() {
    ++at_;
    for (;;) {
      if (at_ >= t_.size()) return Bad("unterminated string");
      const auto c = static_cast<unsigned char>(t_[at_]);
      if (c == '"') return ++at_, true;
      if (c < 0x20) return Bad("raw control character in a string");
      if (c >= 0x80) {
        if (!Utf8()) return false;
        continue;
      }
      if (c != '\\') {
        ++at_;
        continue;
      }
      ++at_;
      const char e = Peek();
      if (e == 'u') {
        ++at_;
        uint32_t code = 0;
        if (!Hex4(code)) return false;
        // A surrogate stands for a character only as a high-low pair.
        if (code >= 0xDC00 && code <= 0xDFFF) return Bad("lone low surrogate");
        if (code >= 0xD800 && code <= 0xDBFF) {
          if (t_.compare(at_, 2, "\\u") != 0) return Bad("lone high surrogate");
          at_ += 2;
          if (!Hex4(code)) return false;
          if (code < 0xDC00 || code > 0xDFFF) return Bad("lone high surrogate");
        }
        continue;
      }
      if (std::string("\"\\/bfnrt").find(e) == std::string::npos || e == '\0') return Bad("bad escape");
      ++at_;
    }
  }

  const std::string& t_;
  size_t at_ = 0;
  std::string problem_;
};

}  // namespace

std::string JsonObjectProblem(const std::string& text) { return Checker(text).Run(); }

}  // namespace cartivo::testing
