/*
 * Composes the text for failures and for file checksums from plain data, without touching a
 * widget. Failures are filtered, worded, stripped of repeats and capped before they are joined
 * into one text. Checksum statuses take one of three forms, for no file, one file or several, and
 * an empty result means there is nothing to say.
 */
#include "ui/outcome_text.h"

#include <algorithm>
#include <cstring>

#include "support/status_text.h"

namespace cartivo {

namespace {
bool AskedByTheUser(FailKind kind) {
  return kind == FailKind::ReadStopped || kind == FailKind::FormatStopped || kind == FailKind::ListStopped;
}

std::string Said(const Failure& failure) {
  std::string text = FailureText(failure);
  // "Error Code: 19" alone names no reason a user knows.
  if (failure.kind == FailKind::Transport && failure.cause > 0)
    text += std::string(" (") + std::strerror(failure.cause) + ")";
  return text;
}
}  // namespace

std::string UntoldFailureText(const std::vector<Failure>& failures) {
  std::vector<std::string> lines;
  size_t more = 0;
  for (const Failure& failure : failures) {
    if (failure.kind == FailKind::None || AskedByTheUser(failure.kind)) continue;
    const std::string line = Said(failure);
    // Repeats are judged by wording, so different failures that read the same share one line.
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) continue;
    if (lines.size() == kMostFailuresShown) {
      // Seven failures with different wording give five lines and "... and 2 more."
      ++more;
      continue;
    }
    lines.push_back(line);
  }
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  if (more > 0) text += "\n... and " + std::to_string(more) + " more.";
  return text;
}

std::string SumsLine(const FileSums& file) {
  std::string line = "CRC32 " + file.digests.crc32 + "  SHA-1 " + file.digests.sha1 + "  " + file.path;
  if (!file.datVerdict.empty()) line += "  " + file.datVerdict;
  return line;
}

std::string SumsStatus(const std::vector<FileSums>& files, bool withDat, size_t kept, size_t asked) {
  // With nothing kept this stays empty and the asked count is not used.
  const std::string keptText = kept == 0 ? std::string()
                                         : std::to_string(files.size()) + " of " + std::to_string(asked) +
                                               " files read, " + std::to_string(kept) + " kept";
  // When no file was read, only the kept count is left to tell, if there is one.
  if (files.empty()) return keptText;
  if (files.size() == 1) {
    const FileSums& file = files.front();
    const std::string sums = "CRC32 " + file.digests.crc32 + ", SHA-1 " + file.digests.sha1;
    const std::string before = keptText.empty() ? "" : keptText + "; ";
    if (file.datVerdict.empty()) return before + sums;
    // "not in the DAT (CRC32 ...)" names the CRC32 already.
    return before +
           (file.datMatch ? file.datVerdict + "; " + sums : file.datVerdict + "; SHA-1 " + file.digests.sha1);
  }
  std::string text = (keptText.empty() ? std::to_string(files.size()) + " files read" : keptText) +
                     " (CRC32 and SHA-1 in this panel's tool tip)";
  // Three files with two matches and none kept end as "3 files read (CRC32 and SHA-1 in this
  // panel's tool tip); 2 of them match the DAT".
  if (withDat) {
    const auto matches =
        std::count_if(files.begin(), files.end(), [](const FileSums& f) { return f.datMatch; });
    text += "; " + std::to_string(matches) + " of them match the DAT";
  }
  return text;
}

}  // namespace cartivo
