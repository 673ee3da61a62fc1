/*
 * Remembers in one static Report what a run has said and whether it has answered, and turns that
 * into error lines, a JSON failure object and the exit status. SayError and the other calls feed
 * the report while the run goes on; FinishRun reads it and has to come last.
 */
#include "cli/cli_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/text_util.h"

namespace cartivo {

namespace {

// One run, one report: the program exits after FinishRun.
struct Report {
  bool json = false;
  bool answered = false;
  bool outputFailed = false;  // said once: standard output could not be written
  int outputCause = 0;        // errno of the first flush that failed
  // Each addition brings its own leading comma, because FinishRun prints it right after "error" or
  // "cause".
  std::string failureFields;
  std::vector<std::string> said;
};

Report& TheReport() {
  static Report report;
  return report;
}

bool AlreadySaid(const std::string& text) {
  for (const auto& line : TheReport().said) {
    // Works in one direction only: a long line silences its own ending said later, but a short one
    // does not silence a longer line that ends with it.
    if (line.ends_with(text)) return true;
  }
  return false;
}

}  // namespace

void SetJsonReport(bool json) { TheReport().json = json; }
bool JsonReport() { return TheReport().json; }

bool SayError(const std::string& text, const std::string& prefix, const std::string& suffix) {
  if (text.empty() || AlreadySaid(text)) return false;
  // Stored without prefix and suffix, so that neither the comparison nor the JSON object contains
  // them.
  TheReport().said.push_back(text);
  std::fprintf(stderr, "%s%s%s\n", prefix.c_str(), text.c_str(), suffix.c_str());
  return true;
}

bool SaidBefore(const std::string& text) {
  for (const auto& line : TheReport().said) {
    if (line.starts_with(text)) return true;
  }
  return false;
}

void CountAsSaid(const std::string& text) {
  if (!text.empty() && !AlreadySaid(text)) TheReport().said.push_back(text);
}

std::string LastErrorSaid() { return TheReport().said.empty() ? "" : TheReport().said.back(); }

void JsonAnswerPrinted() { TheReport().answered = true; }

void AddJsonFailureFields(const std::string& fields) { TheReport().failureFields += fields; }

bool FlushStandardOutput() {
  Report& report = TheReport();
  // Cleared so that a failed flush leaves its own cause here and not that of an earlier call.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (!flushed && report.outputCause == 0) report.outputCause = errno;
  return flushed && !std::ferror(stdout);
}

int CheckStandardOutput(int status) {
  Report& report = TheReport();
  if (report.outputFailed) return status == 0 ? 1 : status;
  // A write that failed earlier leaves its bytes in the buffer, so the flush
  // meets the same cause again; one that already failed keeps its cause.
  if (FlushStandardOutput()) return status;
  report.outputFailed = true;
  // EIO stands in when the stream is marked as failed but no flush recorded a cause.
  const int cause = report.outputCause != 0 ? report.outputCause : EIO;
  SayError(std::string("the results could not be written to standard output (") + std::strerror(cause) + ")",
           "cartivo-cli: ");
  return status == 0 ? 1 : status;
}

int FinishRun(int status) {
  status = CheckStandardOutput(status);
  const Report& report = TheReport();
  // After a failed write to standard output no object is tried, since it would go to the same
  // stream.
  if (!report.json || status == 0 || report.answered || report.outputFailed) return status;
  const std::string error =
      report.said.empty() ? "failed with exit status " + std::to_string(status) : report.said.back();
  std::printf("{\"error\":%s", JsonQuote(error).c_str());
  // With a single line, first and last are the same text, so "cause" is left out.
  if (report.said.size() > 1) std::printf(",\"cause\":%s", JsonQuote(report.said.front()).c_str());
  std::printf("%s,\"exit\":%d}\n", report.failureFields.c_str(), status);
  return CheckStandardOutput(status);
}

}  // namespace cartivo
