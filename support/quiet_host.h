// The host of a run that shows nothing: no widgets, no output, yes to every
// question. It still makes the status texts, as any front end would.
#pragma once

#include <string>

#include "support/panel_host.h"

namespace cartivo {

class QuietHost : public PanelHost {
 public:
  void SetStatus(int panel, const std::string& text) override { status_[panel] = text; }
  void SetProgress(int position) override { progress_ = position; }
  bool Ask(const Question&) override { return true; }
  void OnCardWork(CardWork, bool) override {}

 private:
  std::string status_[2];
  int progress_ = 0;
};

}  // namespace cartivo
