// What the window says once a read has ended, whichever part read: the
// checksums of every file it wrote (checked against the DAT file in use), how
// many files were kept, or the failure it ended with; and what lies behind the
// operation's status text, shown as its tool tip (the checksums, where the
// games of a write were placed). The checksums can be copied from the window's menu.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "support/outcome.h"
#include "ui/dat_setting.h"

namespace cartivo {

class WindowHost;

class ReadReport : public QObject {
  Q_OBJECT

 public:
  explicit ReadReport(WindowHost& host) : host_(host) {}

  // After a read whose outcome is `read`: with the DAT file's verdicts when
  // `checkDat`; `kept` of the `asked` files that were there were not read.
  void Show(const Outcome& read, bool checkDat, size_t kept = 0, size_t asked = 0);
  // What lies behind the operation's status text, "" for nothing.
  void SetDetails(const QString& details);
  // The last read's checksums, one file a line; "" when it wrote none.
  const QString& Sums() const { return sums_; }
  // The DAT file at `path`, loaded once and again only when it changed; null with `error` set.
  std::shared_ptr<const DatIndex> Dat(const std::string& path, std::string& error) {
    return datCache_.Get(path, error);
  }

 signals:
  void detailsChanged(const QString& details);
  void sumsChanged(bool any);

 private:
  WindowHost& host_;
  DatCache datCache_;
  QString sums_;
};

}  // namespace cartivo
