/*
 * Builds the two strings a log entry starts with, the kind of operation and its details, from the
 * arguments and the session's page base. The session is only read. Small helpers write addresses,
 * quoted paths and page numbers the same way throughout.
 */
#include "ops/log_text.h"

#include "burn/burn_list.h"
#include "link/session.h"
#include "support/chips.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

std::string At(int64_t address) { return "0x" + HexPadded(static_cast<uint32_t>(address), 6); }
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }
// Pages count from 1: 0x408000 / 0x400000 is 1, which gives "page 2".
std::string PageOf(int64_t address) { return "page " + std::to_string(address / kPageSize + 1); }

}  // namespace

OperationLogText ReadLogText(const Session& s, int32_t start, int32_t end, Command command,
                             const std::string& path) {
  const std::string size = std::to_string(int64_t{end} - start) + " bytes";
  if (command == Command::ReadSave)
    return {"read save RAM", At(start) + ", " + size + ", to " + Quoted(path)};
  // `start` is relative to the selected page here, while the save RAM case above logs it
  // unshifted.
  const int64_t address = int64_t{s.PageBase} + start;
  return {"read flash", At(address) + ", " + size + " (" + PageOf(address) + "), to " + Quoted(path)};
}

OperationLogText WriteLogText(const Session& s, const WriteSource& source, WriteMode mode, bool verify,
                              bool readBack) {
  OperationLogText text;
  // The mode is tested before the path, because a save RAM write names a file too and would
  // otherwise be logged as a flash write.
  if (mode == WriteMode::SaveRam) {
    text = {"write save RAM", "from " + Quoted(source.path)};
  } else if (!source.path.empty()) {
    text = {"write flash", "from " + Quoted(source.path) + " at " + At(0)};
  } else {
    // An empty path means the games come from the burn list, so `burnList` must be set here.
    const auto& items = source.burnList->Items();
    std::string games = std::to_string(items.size()) + " game(s) (";
    for (size_t i = 0; i < items.size(); ++i) {
      games += (i ? ", " : "") + Quoted(items[i].path) + " " + std::to_string(items[i].size) + " bytes";
    }
    games += ")";
    if (items.size() > 1) games += std::string(" behind the menu") + (source.color ? " (Color)" : "");
    text = {"write", games + " to " + PageOf(s.PageBase) + " at " + At(s.PageBase)};
  }
  if (verify) text.details += ", each block checked";
  if (readBack) text.details += ", verified after";
  return text;
}

OperationLogText EraseLogText(const Session& s, bool wholeChip, int64_t total) {
  const int64_t base = wholeChip ? 0 : s.PageBase;
  return {"erase", (wholeChip ? std::string("chip") : PageOf(base)) + ": " + At(base) + ", " +
                       std::to_string(total) + " bytes"};
}

// The address logged is the start of the range, not the first byte written: a whole-chip format
// says 0x000000, though its first zeros go to 0x000130.
OperationLogText FormatLogText(const Session& s, bool wholeChip, int32_t slots) {
  return {"format", (wholeChip ? std::string("chip") : PageOf(s.PageBase)) + ": " + std::to_string(slots) +
                        " header slots from " + At(wholeChip ? 0 : s.PageBase)};
}

OperationLogText BlankCheckLogText(int64_t total) {
  return {"blank check", At(0) + ", " + std::to_string(total) + " bytes"};
}

}  // namespace cartivo
