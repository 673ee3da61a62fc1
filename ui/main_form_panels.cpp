// The main window's hidden side: the start switches, where the advanced and
// test panels stand (each a part of its own, with its buttons and handlers), the
// typed key sequence, the title double-click with a Ctrl key, the port test
// window and the access installer at start-up.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QSettings>

#include "install/udev_rule.h"
#include "ops/factory_test.h"
#include "ui/advance_panel.h"
#include "ui/device_advice.h"
#include "ui/io_test_form.h"
#include "ui/key_tracker.h"
#include "ui/main_form.h"
#include "ui/test_panel.h"

namespace cartivo {

namespace {

// The window sees every typed character first, whichever control has the focus.
class KeyPreview : public QObject {
 public:
  explicit KeyPreview(TMainForm& form) : QObject(&form), form_(form) {
    QApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &form_) return false;
    // A key that a control leaves alone travels on to its parents: count it once.
    if (event == last_ && lastReceiver_ && widget != lastReceiver_ && widget->isAncestorOf(lastReceiver_)) {
      return false;
    }
    last_ = event;
    lastReceiver_ = widget;
    form_.FormKeyPress(static_cast<QKeyEvent*>(event)->text());
    return false;
  }

 private:
  TMainForm& form_;
  const QEvent* last_ = nullptr;
  QPointer<QWidget> lastReceiver_;
};

}  // namespace

StartMode StartModeOf(const QStringList& arguments) {
  std::vector<std::string> args;
  for (const QString& a : arguments) args.push_back(a.toStdString());
  return ParseStartSwitch(args);
}

void TMainForm::BuildPanels() {
  advancePanel_ = new TAdvancePanel(context_);
  testPanel_ = new TTestPanel(context_, startMode_);
  imgConnect->installEventFilter(this);
  new KeyPreview(*this);
  keys_ = KeySequenceMatcher(QSettings("Cartivo", "Cartivo")
                                 .value("AdvancedKeySequence", kDefaultAdvancedKeySequence)
                                 .toString()
                                 .toStdString());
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

void TMainForm::FormKeyPress(const QString& text) {
  for (char c : text.toUtf8()) {
    if (keys_.Feed(c)) ShowAdvancedPanel();
  }
}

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
