#include "ops/flows.h"

#include <cmath>
#include <set>

#include "burn/burn_list.h"
#include "card/identify.h"
#include "card/listing.h"
#include "link/session.h"
#include "ops/format.h"
#include "ops/read_engine.h"
#include "ops/write_engine.h"
#include "support/file_util.h"
#include "support/operation_host.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

std::string SelectedPageText(const Session& s) {
  return s.selectedPage >= 0 ? s.pageItems[static_cast<size_t>(s.selectedPage)] : "";
}

bool Ask(Session& s, const std::string& text, const std::string& caption, MsgIcon icon) {
  return s.Host().MsgBox(text, caption, MsgButtons::YesNo, icon) == kIdYes;
}

}  // namespace

int32_t ReadSizeBytes(int index) {
  return static_cast<int32_t>(std::lround(std::pow(2.0, index))) * 32768;
}

void EndOperation(Session& s, const std::string& button, const std::string& caption) {
  s.Busy = false;
  s.Host().EndOperation(button, caption);
  IdentifyChip(s);
}

Outcome WriteBurnList(Session& s, const BurnList& list, bool color) {
  if (list.Items().empty()) return Outcome::Failed;
  if (!s.cardRows.empty() &&
      !Ask(s, "Are you sure to overwrite old games in \"" + SelectedPageText(s) + "\"?", "Write",
           MsgIcon::Question)) {
    return Outcome::Declined;
  }
  s.Host().BeginOperation("btnWrite", true);
  const bool ok = WriteToCard(s, {"", &list, color}, WriteMode::Flash, false);
  EndBurnListWrite(s);
  return ok ? Outcome::Done : Outcome::Failed;
}

void EndBurnListWrite(Session& s) {
  s.Busy = false;
  s.Host().EndOperation("btnWrite", "&Write");
  SelectPage(s, s.selectedPage);
  IdentifyChip(s);
  s.SetPage(s.PageBase);
}

std::string GameFileName(const std::string& title) {
  std::string name;
  for (unsigned char c : title) {
    const bool unsafe = c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' ||
                        c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
    name.push_back(unsafe ? '_' : static_cast<char>(c));
  }
  name = Latin1ToUtf8(name);
  // "", ".", ".." and hidden names would not be the game's own file in the folder.
  if (name.empty() || name.front() == '.') name.insert(name.begin(), '_');
  return name;
}

bool ReadGames(Session& s, const std::vector<size_t>& rows, const std::string& target) {
  if (rows.empty()) return false;
  s.Host().BeginOperation("btnRead", true);
  bool ok = true;
  std::set<std::string> used;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0 && !s.Busy) break;
    const CardRow row = s.cardRows.at(rows[i]);
    std::string path = target;
    if (rows.size() > 1) {
      // Two games of the same title must not end up in one file.
      const std::string base = GameFileName(row.title);
      std::string name = base;
      for (int n = 2; used.count(name); ++n) name = base + " (" + std::to_string(n) + ")";
      used.insert(name);
      path = AddBackslash(target) + name + ".GB";
    }
    ok = ReadToFile(s, row.offset, row.offset + row.size, Command::ReadFlash, path) && ok;
  }
  EndOperation(s, "btnRead", "&Read");
  return ok;
}

bool AdvancedRead(Session& s, int sizeIndex, const std::string& path) {
  s.Host().BeginOperation("btnReadAll", true);
  s.PageBase = 0;
  const bool ok = ReadToFile(s, 0, ReadSizeBytes(sizeIndex), Command::ReadFlash, path);
  EndOperation(s, "btnReadAll", "&Read");
  return ok;
}

bool AdvancedWrite(Session& s, const std::string& path) {
  s.Host().BeginOperation("btnWriteAll", true);
  s.PageBase = 0;
  const bool ok = WriteToCard(s, {path, nullptr, false}, WriteMode::Flash, false);
  EndOperation(s, "btnWriteAll", "&Write");
  return ok;
}

Outcome FormatOrErase(Session& s, bool erase, bool wholeChip, std::string button) {
  const std::string scope = wholeChip ? "chip" : "\"" + SelectedPageText(s) + "\"";
  const std::string text = std::string("Are you sure to ") + (erase ? "erase " : "format ") + scope + "?";
  if (!Ask(s, text, erase ? "Erase" : "Format", erase ? MsgIcon::Error : MsgIcon::Question)) {
    return Outcome::Declined;
  }
  if (button.empty()) button = wholeChip ? "btnAllFormat" : "btnEraseChip";
  s.Host().BeginOperation(button, false);
  bool ok = true;
  if (erase) {
    ok = EraseBlocks(s, wholeChip);
  } else {
    QuickFormat(s, wholeChip);
  }
  SelectPage(s, s.selectedPage);  // the hidden Refresh button
  EndOperation(s, button, "&Format");
  return ok ? Outcome::Done : Outcome::Failed;
}

bool BlankCheckChip(Session& s) {
  s.Busy = true;
  const int32_t result = BlankCheck(s);
  const bool blank = result == kBlankChip;
  if (blank) {
    s.Host().MsgBox("OK!", "Blank Check", MsgButtons::Ok, MsgIcon::Information);
  } else {
    const std::string text = "Error in 0x" + HexPadded(static_cast<uint32_t>(result), 8);
    s.Host().SetStatus(kPanelOperation, text);
    s.Host().MsgBox(text, "Blank Check", MsgButtons::Ok, MsgIcon::Error);
  }
  s.Busy = false;
  return blank;
}

std::string ProposeSaveFileName(const std::string& current) {
  const auto slash = current.rfind(kPathSeparator);
  const auto dot = current.rfind('.');
  const bool hasSav = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                      current.substr(dot) == ".sav";
  return hasSav ? current : "Record.sav";
}

bool ReadSaveRam(Session& s, const std::string& path) {
  s.Host().BeginOperation("btnReadSRAM", true);
  const bool ok = ReadToFile(s, 0, static_cast<int32_t>(kSaveRamSize), Command::ReadSave, path);
  EndOperation(s, "btnReadSRAM", "&Read SRAM");
  return ok;
}

bool WriteSaveRam(Session& s, const std::string& path) {
  s.Host().BeginOperation("btnWriteSRAM", true);
  const bool ok = WriteToCard(s, {path, nullptr, false}, WriteMode::SaveRam, false);
  EndOperation(s, "btnWriteSRAM", "&Write SRAM");
  return ok;
}

}  // namespace cartivo
