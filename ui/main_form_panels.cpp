// The main window's hidden side: the start switches, the two panels (each a
// part of its own, with its buttons and handlers) and what shows them, the
// title double-click with a Ctrl key, the port test window and the access
// installer at start-up.
#include <QLabel>

#include "install/udev_rule.h"
#include "ops/factory_test.h"
#include "ui/advance_panel.h"
#include "ui/device_advice.h"
#include "ui/io_test_form.h"
#include "ui/key_tracker.h"
#include "ui/main_form.h"
#include "ui/test_panel.h"
#include "ui/typed_sequence.h"

namespace cartivo {

void TMainForm::BuildPanels() {
  advancePanel_ = new TAdvancePanel(context_);
  testPanel_ = new TTestPanel(context_, startMode_);
  imgConnect->installEventFilter(this);
  typed_ = new TypedSequence(*this);
  connect(typed_, &TypedSequence::typed, this, &TMainForm::ShowAdvancedPanel);
}

// ---- Modes and panels --------------------------------------------------------------

StartMode TMainForm::Mode() const {
  StartMode mode = startMode_;
  mode.romTest = testPanel_->Mode() == TestMode::Rom;
  mode.sramTest = testPanel_->Mode() == TestMode::Sram;
  return mode;
}

void TMainForm::ShowTestPanel() { testPanel_->Show(); }

void TMainForm::ShowAdvancedPanel() { advancePanel_->Show(); }

void TMainForm::gbAdvanceDblClick() { advancePanel_->Hide(); }

void TMainForm::AALabel1DblClick() {
  const KeyTracker& keys = KeyTracker::Instance();
  if (keys.LeftCtrlDown()) {
    testPanel_->ShowFor(TestMode::Rom);
  } else if (keys.RightCtrlDown()) {
    testPanel_->ShowFor(TestMode::Sram);
  }
  controller_.IdentifyWhenIdle();
}

void TMainForm::FormKeyPress(const QString& text) { typed_->Feed(text); }

void TMainForm::imgConnectClick() {
  if (!KeyTracker::Instance().RightCtrlDown()) return;
  // The port test window talks to the adapter from this thread: nothing else may meanwhile.
  Session* session = controller_.HoldLink();
  if (session == nullptr) return;
  TIOTestForm form(*session, this);
  form.exec();
  controller_.ReleaseLink();
}

void TMainForm::InstallRuleAtStart() {
  // Only Linux takes a file of ours; Windows and macOS are told in the device advice.
  if constexpr (kHostSystem == HostSystem::Linux) {
    Notice told;
    InstallDriverFiles(ruleFolders_, InstallRulesCommandHere(), &told);
    if (!told.text.empty()) look_.TellNotices({told});
  }
}

}  // namespace cartivo
