// The host of a run that shows nothing: no widgets, no output, yes to every question.
#pragma once

#include <string>

#include "support/operation_host.h"

namespace cartivo {

class QuietHost : public OperationHost {
 public:
  void SetStatus(int panel, const std::string& text) override { status_[panel] = text; }
  std::string Status(int panel) const override { return status_[panel]; }
  void SetProgress(int position) override { progress_ = position; }
  int Progress() const override { return progress_; }
  int MsgBox(const std::string&, const std::string&, MsgButtons buttons, MsgIcon) override {
    return buttons == MsgButtons::YesNo ? kIdYes : kIdOk;
  }
  void ShowBusyPanel(const std::string&) override {}
  void HideBusyPanel() override {}

 private:
  std::string status_[2];
  int progress_ = 0;
};

}  // namespace cartivo
