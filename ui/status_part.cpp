#include "ui/status_part.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

#include "support/panel_host.h"
#include "ui/device_advice.h"
#include "ui/make_widget.h"
#include "ui/read_report.h"
#include "ui/status_label.h"
#include "ui/window_controller.h"

namespace cartivo {

StatusPart::StatusPart(const PartContext& context, QWidget& place, const RuleFolders& rules)
    : QObject(&place) {
  ProgressBar = Make<QProgressBar>(&place, "ProgressBar", {8, 352, 489, 17});
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  ProgressBar->setAccessibleName("Progress");

  StatusBar = Make<QStatusBar>(&context.window, "StatusBar", {0, 430, 504, 19});
  StatusBar->setSizeGripEnabled(false);
  panels_[kPanelDevice] = new QLabel(StatusBar);
  // A panel's text is its accessible name, so a screen reader hears every change of it;
  // what the panel is for, and the operation's whole text and details, go in its description.
  panels_[kPanelOperation] = operationStatus_ = new StatusLabel("Operation", StatusBar);
  for (int panel = 0; panel < 2; ++panel) {
    panels_[panel]->setObjectName(QString("StatusBarPanel%1").arg(panel));
    // No frame of its own: the status bar draws each panel's, and a line of text
    // needs all the height its 19 pixels leave.
    panels_[panel]->setFrameStyle(QFrame::NoFrame);
  }
  // 110 pixels, or what "Device Disconnected" needs in the platform's font.
  panels_[kPanelDevice]->setFixedWidth(
      std::max(110, panels_[kPanelDevice]->fontMetrics().horizontalAdvance("Device Disconnected") + 12));
  panels_[kPanelOperation]->setMinimumWidth(50);
  advice_ = new DeviceAdvice(context.window, *panels_[kPanelDevice], context.dialogs);
  StatusBar->addWidget(panels_[kPanelDevice]);
  StatusBar->addWidget(panels_[kPanelOperation], 1);

  WindowController& controller = context.controller;
  connect(&controller, &WindowController::statusChanged, this, &StatusPart::SetStatusText);
  connect(&controller, &WindowController::progressChanged, ProgressBar, &QProgressBar::setValue);
  connect(&controller, &WindowController::connectionChanged, this,
          [this, &rules](bool, const AdapterOpenState& opened) { advice_->Update(opened, rules); });
  connect(&controller, &WindowController::jobStarted, this,
          [&report = context.readReport](OperationRunner::Kind kind) {
            if (kind == OperationRunner::Kind::Operation)
              report.SetDetails({});  // an earlier read's checksums
          });
  connect(&context.readReport, &ReadReport::detailsChanged, operationStatus_, &StatusLabel::SetDetails);
}

QString StatusPart::StatusText(int panel) const { return panels_[panel]->text(); }

void StatusPart::SetStatusText(int panel, const QString& text) {
  if (panel == kPanelOperation) {
    operationStatus_->setText(text);
  } else {
    panels_[panel]->setText(text);
  }
}

}  // namespace cartivo
