// A strict check of JSON text (RFC 8259), so that tests can tell that what the
// program printed is one JSON value a parser accepts: valid UTF-8 throughout,
// escapes that stand for whole characters, nothing after the value but blanks.
#pragma once

#include <string>

namespace cartivo::testing {

// "" when `text` is exactly one JSON object (blanks around it allowed); else what
// is wrong, with the offset.
std::string JsonObjectProblem(const std::string& text);

}  // namespace cartivo::testing
