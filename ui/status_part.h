// The status's part of the window: the progress bar over the status bar, and
// the status bar's two panels, the connection's (with the advice when the
// adapter did not connect) and the running operation's, whose whole text and
// details a screen reader hears.
#pragma once

#include <QObject>
#include <QString>

#include "install/udev_rule.h"
#include "ui/part_context.h"

class QLabel;
class QProgressBar;
class QStatusBar;

namespace cartivo {

class DeviceAdvice;
class StatusLabel;

class StatusPart : public QObject {
  Q_OBJECT

 public:
  // The bar stands in `place` (the main panel), the status bar at the window's
  // foot. `rules`: where the access rule is looked for, for the advice.
  StatusPart(const PartContext& context, QWidget& place, const RuleFolders& rules);

  QString StatusText(int panel) const;
  // Shows `text` in status panel `panel`.
  void SetStatusText(int panel, const QString& text);

  // Controls, with the names the window's users and tests know them by.
  QProgressBar* ProgressBar = nullptr;
  QStatusBar* StatusBar = nullptr;

 private:
  QLabel* panels_[2] = {nullptr, nullptr};
  StatusLabel* operationStatus_ = nullptr;  // panels_[kPanelOperation]
  DeviceAdvice* advice_ = nullptr;          // why there is no link, in the device panel
};

}  // namespace cartivo
