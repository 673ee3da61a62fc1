// How a run tells its failure: each error line once on stderr (also with --quiet),
// and with --json one object with an "error" field on stdout, so that a script
// reading the output always gets JSON, whatever went wrong.
#pragma once

#include <string>

namespace cartivo {

// --json was given (before or after the command): failures end as JSON too.
void SetJsonReport(bool json);
bool JsonReport();

// Prints `prefix` + `text` + `suffix` on stderr unless `text` was said already in this run
// (the same line, or the end of one: "Address: 0, Error Code: 19" has said
// "Error Code: 19"). The last text said is the run's error, the first its cause.
// True when it printed.
bool SayError(const std::string& text, const std::string& prefix = "", const std::string& suffix = "");

// The last error said in this run ("" when none): the run log's last word.
std::string LastErrorSaid();

// The command printed its JSON answer; one that failed carries its own "error".
void JsonAnswerPrinted();

// The end of the run: with --json, a failure that printed no JSON answer prints
// {"error":..., "cause":..., "exit":N} on stdout. Returns `status`.
int FinishRun(int status);

}  // namespace cartivo
