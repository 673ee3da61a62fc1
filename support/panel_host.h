// A front end that shows the engines' events as the texts of two status panels:
// the connection's and the running operation's. The window paints them, the
// command line says the ones that matter; the engines know nothing of panels.
#pragma once

#include <string>

#include "support/operation_host.h"
#include "support/status_text.h"

namespace cartivo {

// Panel 0 carries the connection text, panel 1 the running operation's text.
constexpr int kPanelDevice = 0;
constexpr int kPanelOperation = 1;

class PanelHost : public OperationHost {
 public:
  virtual void SetStatus(int panel, const std::string& text) = 0;

  void OnProgress(const ProgressEvent& event) override { SetStatus(kPanelOperation, ProgressText(event)); }
  void OnFailure(const Failure& failure) override { SetStatus(kPanelOperation, FailureText(failure)); }
  void OnMessage(MessageLevel /*level*/, const std::string& text) override {
    SetStatus(kPanelOperation, text);
  }
  void OnDevice(bool chipKnown) override { SetStatus(kPanelDevice, DeviceText(chipKnown)); }
  void OnAnswered() override { SetStatus(kPanelOperation, ""); }
};

}  // namespace cartivo
