#include "ui/operation_look.h"

#include <QPushButton>
#include <QWidget>
#include <utility>

#include "ui/access_keys.h"
#include "ui/dialogs.h"
#include "ui/focus_return.h"
#include "ui/outcome_text.h"

namespace cartivo {

OperationLook::OperationLook(QWidget& window, WindowController& controller, DialogSeam& dialogs)
    : window_(window),
      controller_(controller),
      dialogs_(dialogs),
      focusReturn_(std::make_unique<FocusReturn>(window, std::vector<QWidget*>{})) {
  connect(&controller_, &WindowController::jobStarted, this, &OperationLook::JobStarted);
  connect(&controller_, &WindowController::jobFinished, this, &OperationLook::JobFinished);
  connect(&controller_, &WindowController::operationBegan, this, &OperationLook::Began);
  connect(&controller_, &WindowController::operationEnded, this, &OperationLook::Ended);
  connect(&controller_, &WindowController::deviceStateChanged, this, &OperationLook::FollowState);
  connect(&controller_, &WindowController::cardListChanged, this, [this] { emit controlsFollowed(); });
}

OperationLook::~OperationLook() = default;

void OperationLook::AddLocked(QWidget* control) {
  locked_.emplace_back(control);
  control->setEnabled(false);
}

void OperationLook::AddButton(QPushButton* button) {
  AddLocked(button);
  connect(button, &QPushButton::pressed, this, [this, button] {
    pressedAsStop_ = button == stopButton_ && controller_.Busy() ? button : nullptr;
  });
}

void OperationLook::SetFocusFallbacks(std::vector<QWidget*> fallbacks) {
  focusReturn_ = std::make_unique<FocusReturn>(window_, std::move(fallbacks));
}

void OperationLook::Lock(bool locked) {
  for (const QPointer<QWidget>& control : locked_) {
    if (control) control->setEnabled(!locked);
  }
}

void OperationLook::FollowState() {
  // An operation locked the window; its end unlocks it. A listing changes no
  // control (a click meanwhile is refused).
  if (controller_.State() != WindowState::Running) Lock(!controller_.View().chipKnown);
  emit controlsFollowed();
}

bool OperationLook::ClickTaken(QPushButton* button) {
  const bool pressedAsStop = std::exchange(pressedAsStop_, nullptr) == button;
  if (controller_.Running() && button != nullptr && button == stopButton_) {
    controller_.Stop();  // the operation ends at its next block, then runs its end steps
    return true;
  }
  // Pressed while it was Stop, released after its operation ended: still a Stop.
  if (pressedAsStop) return true;
  if (controller_.Busy()) return true;
  focusReturn_->Clicked(button);
  return false;
}

void OperationLook::Started(bool started, QPushButton* button, const QString& caption,
                            std::function<void(const Outcome&)> then) {
  if (!started) return;
  starter_ = button;
  starterCaption_ = caption;
  afterJob_ = std::move(then);
}

void OperationLook::AfterJob(bool started, std::function<void(const Outcome&)> then) {
  if (started) afterJob_ = std::move(then);
}

void OperationLook::JobStarted(OperationRunner::Kind kind) {
  if (kind != OperationRunner::Kind::Operation) return;
  verdictShown_ = false;
  focusReturn_->Started();
  // Nothing else starts until it has ended; its own look follows when it begins.
  Lock(true);
}

void OperationLook::Began(OperationKind /*operation*/, bool stoppable) {
  Lock(true);
  if (stoppable && starter_) {
    starter_->setEnabled(true);
    starter_->setText(captions::kStop);
    stopButton_ = starter_;
  }
}

void OperationLook::Ended(OperationKind /*operation*/) {
  QPushButton* pressed = starter_;
  if (pressed != nullptr) pressed->setText(starterCaption_);
  if (pressed == stopButton_) stopButton_ = nullptr;
  if (controller_.Running()) {
    // The end steps (listing, identification) still run: the window unlocks when they are done.
    if (pressed != nullptr) pressed->setEnabled(false);
    return;
  }
  Lock(false);
}

void OperationLook::JobFinished(OperationRunner::Kind kind, const Outcome& outcome) {
  stopButton_ = nullptr;
  if (kind == OperationRunner::Kind::Operation) starter_ = nullptr;
  FollowState();
  // Told even when the window closes after the job: what the card now holds matters still.
  TellNotices(outcome.notices);
  if (auto then = std::exchange(afterJob_, {})) then(outcome);
  if (kind == OperationRunner::Kind::Operation && !controller_.Closing()) {
    TellUntoldFailure(outcome);
    focusReturn_->Ended();
  }
}

bool OperationLook::AskFirst(const Question& question) { return controller_.Host().Ask(question); }

void OperationLook::TellNotices(const std::vector<Notice>& notices) {
  for (const Notice& notice : notices) {
    // A notice without a caption is the program's own: it bears the window's.
    const QString caption =
        notice.caption.empty() ? window_.windowTitle() : QString::fromStdString(notice.caption);
    dialogs_.MsgBox(&window_, QString::fromStdString(notice.text), caption, MsgButtons::Ok, notice.icon,
                    MsgDefault::Yes);
  }
}

void OperationLook::TellError(const std::string& text) {
  dialogs_.MsgBox(&window_, QString::fromStdString(text), "Error", MsgButtons::Ok, MsgIcon::Error,
                  MsgDefault::Yes);
}

void OperationLook::TellUntoldFailure(const Outcome& outcome) {
  // A Stop or the close question is the user's own doing: the status says how it ended.
  if (controller_.StopAsked() || !outcome.notices.empty() || verdictShown_) return;
  const std::string text = UntoldFailureText(controller_.Host().Record().failures);
  if (!text.empty()) TellError(text);
}

}  // namespace cartivo
