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

// True when a line said in this run begins with `text` (it said more after it).
bool SaidBefore(const std::string& text);

// Counts `text` as said without printing it: another line says it (see SayError).
void CountAsSaid(const std::string& text);

// The last error said in this run ("" when none): the run log's last word.
std::string LastErrorSaid();

// The command printed its JSON answer; one that failed carries its own "error".
void JsonAnswerPrinted();

// Fields (",\"files\":[...]") the JSON object of a failure carries besides its
// "error", "cause" and "exit": what the command did before it failed.
void AddJsonFailureFields(const std::string& fields);

// Flushes standard output; false when what was printed could not be written
// (its cause is kept for CheckStandardOutput).
bool FlushStandardOutput();

// Everything printed on standard output is flushed there; when it could not be
// written (a full disk, /dev/full, a closed pipe) the cause is said on stderr and
// a run that had succeeded fails (exit 1). Returns the exit status to use.
int CheckStandardOutput(int status);

// The end of the run: with --json, a failure that printed no JSON answer prints
// {"error":..., "cause":..., "exit":N} on stdout. Standard output is checked
// (CheckStandardOutput) on every way out. Returns the exit status.
int FinishRun(int status);

}  // namespace cartivo
