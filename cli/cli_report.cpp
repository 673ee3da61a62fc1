#include "cli/cli_report.h"

#include <cstdio>
#include <vector>

#include "support/text_util.h"

namespace cartivo {

namespace {

// One run, one report: the program exits after FinishRun.
struct Report {
  bool json = false;
  bool answered = false;
  std::vector<std::string> said;
};

Report& TheReport() {
  static Report report;
  return report;
}

bool AlreadySaid(const std::string& text) {
  for (const auto& line : TheReport().said) {
    if (line.ends_with(text)) return true;
  }
  return false;
}

}  // namespace

void SetJsonReport(bool json) { TheReport().json = json; }
bool JsonReport() { return TheReport().json; }

bool SayError(const std::string& text, const std::string& prefix, const std::string& suffix) {
  if (text.empty() || AlreadySaid(text)) return false;
  TheReport().said.push_back(text);
  std::fprintf(stderr, "%s%s%s\n", prefix.c_str(), text.c_str(), suffix.c_str());
  return true;
}

std::string LastErrorSaid() { return TheReport().said.empty() ? "" : TheReport().said.back(); }

void JsonAnswerPrinted() { TheReport().answered = true; }

int FinishRun(int status) {
  const Report& report = TheReport();
  if (!report.json || status == 0 || report.answered) return status;
  const std::string error =
      report.said.empty() ? "failed with exit status " + std::to_string(status) : report.said.back();
  std::printf("{\"error\":%s", JsonQuote(error).c_str());
  if (report.said.size() > 1) std::printf(",\"cause\":%s", JsonQuote(report.said.front()).c_str());
  std::printf(",\"exit\":%d}\n", status);
  std::fflush(stdout);
  return status;
}

}  // namespace cartivo
