// The host of a run that shows nothing: no widgets, no output, yes to every question.
#pragma once

#include <string>

#include "support/operation_host.h"

namespace cartivo {

class QuietHost : public OperationHost {
 public:
  void SetStatus(int panel, const std::string& text) override { status_[panel] = text; }
  void SetProgress(int position) override { progress_ = position; }
  bool Ask(const Question&) override { return true; }
  void ShowBusyPanel(const std::string&) override {}
  void HideBusyPanel() override {}

 private:
  std::string status_[2];
  int progress_ = 0;
};

}  // namespace cartivo
