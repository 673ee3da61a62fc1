#include "ui/read_report.h"

#include <QStringList>
#include <vector>

#include "support/panel_host.h"
#include "support/status_text.h"
#include "ui/file_paths.h"
#include "ui/outcome_text.h"
#include "ui/window_host.h"

namespace cartivo {

void ReadReport::SetDetails(const QString& details) { emit detailsChanged(details); }

void ReadReport::Show(const Outcome& read, bool checkDat, size_t kept, size_t asked) {
  std::vector<FileSums> files;
  std::shared_ptr<const DatIndex> dat;
  std::string datError;
  const QString datPath = DatFileChoice();
  if (checkDat && !datPath.isEmpty()) dat = datCache_.Get(EnginePath(datPath), datError);
  for (const MadeFile& file : read.files) {
    FileSums sums{file.path, file.digests, "", false};
    if (dat) {
      sums.datVerdict = DatVerdict(*dat, file.digests);
      sums.datMatch = dat->Find(file.digests) != nullptr;
    }
    files.push_back(sums);
  }
  QStringList lines;
  for (const FileSums& file : files) lines << QString::fromStdString(SumsLine(file));
  sums_ = lines.join('\n');
  emit sumsChanged(!files.empty());
  SetDetails(sums_);
  // A read that did not finish says what became of its file: shown again, since the
  // identification that ends every operation emptied the panel. The checksums of
  // what was read are in the tool tip.
  if (read.failure.kind != FailKind::None) {
    host_.SetStatus(kPanelOperation, FailureText(read.failure));
    return;
  }
  if (files.empty() && kept == 0) return;
  std::string status = SumsStatus(files, dat != nullptr, kept, asked);
  if (!datError.empty()) status += "; the DAT file cannot be used: " + datError;
  // A failure after the read (the adapter gone at its end) stays in view.
  if (!host_.Record().failures.empty()) return;
  host_.SetStatus(kPanelOperation, status);
}

}  // namespace cartivo
