// The window's side of the engines' seam: status bar, progress bar, message
// boxes through the dialog seam, the "Now loading..." panel, and event pumping
// between blocks so that a Stop click, the close question or a device change
// runs nested inside the operation.
#pragma once

#include <string>

#include "support/operation_host.h"

namespace cartivo {

class TMainForm;

class WindowHost : public OperationHost {
 public:
  explicit WindowHost(TMainForm& form) : form_(form) {}

  void SetStatus(int panel, const std::string& text) override;
  std::string Status(int panel) const override;
  void SetProgress(int position) override;
  int Progress() const override;
  void ProcessEvents() override;
  int MsgBox(const std::string& text, const std::string& caption, MsgButtons buttons,
             MsgIcon icon) override;
  int AskToDestroy(const std::string& text, const std::string& caption, MsgIcon icon) override;
  void ShowBusyPanel(const std::string& caption) override;
  void HideBusyPanel() override;
  void BeginOperation(OperationKind operation, bool stoppable) override;
  void EndOperation(OperationKind operation) override;
  void ConnectionChanged(bool connected) override;
  void DeviceStateChanged() override;
  void CardListChanged() override;
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;

 private:
  TMainForm& form_;
};

}  // namespace cartivo
