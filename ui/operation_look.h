// How an operation looks in the window, whichever part started it. While it
// runs the window is locked; the button that started it becomes its Stop when
// the operation has one and gets its caption back at the end. A click is taken
// as that Stop, or refused while the adapter is in use. Once the job has ended
// the controls follow the chip's state again, the job's notices are shown in
// boxes, then what the part asked to do after it, then a failure nothing told,
// and the focus goes back to what started it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "support/outcome.h"
#include "ui/window_controller.h"

class QPushButton;
class QWidget;

namespace cartivo {

class DialogSeam;
class FocusReturn;

class OperationLook : public QObject {
  Q_OBJECT

 public:
  OperationLook(QWidget& window, WindowController& controller, DialogSeam& dialogs);
  ~OperationLook() override;

  // A control locked while an operation runs and unlocked while the chip is
  // known; an action `button` may also become Stop.
  void AddLocked(QWidget* control);
  void AddButton(QPushButton* button);
  // Where the focus goes after an operation when what started it cannot take it.
  void SetFocusFallbacks(std::vector<QWidget*> fallbacks);

  // A click on `button`: true when it was taken as the running operation's Stop,
  // or refused because the adapter is in use; false when it starts its own action.
  bool ClickTaken(QPushButton* button);
  // `button` asked the controller for an operation, which `started` or not: it
  // is the operation's Stop and gets `caption` back at its end; `then` runs on
  // the window's thread once the job has ended, with how its operation ended.
  void Started(bool started, QPushButton* button, const QString& caption,
               std::function<void(const Outcome&)> then = {});
  // The same for a job no button started (a listing): only `then`.
  void AfterJob(bool started, std::function<void(const Outcome&)> then);

  // A question asked before a job starts, No the answer Return gives; true for yes.
  bool AskFirst(const Question& question);
  // Notices in boxes, in order; one without a caption bears the window's.
  void TellNotices(const std::vector<Notice>& notices);
  // A failure in a box of its own ("Error").
  void TellError(const std::string& text);
  // A verdict (the test panel's) told how the running operation ended: no box for its failure.
  void VerdictShown() { verdictShown_ = true; }

 signals:
  // The locked controls have just followed the window's state: each part sets
  // its own controls that depend on more than that (a list's selection).
  void controlsFollowed();

 private:
  void Lock(bool locked);
  // The controls as the chip's state says, unless an operation holds them.
  void FollowState();
  void Began(OperationKind operation, bool stoppable);
  void Ended(OperationKind operation);
  void JobStarted(OperationRunner::Kind kind);
  void JobFinished(OperationRunner::Kind kind, const Outcome& outcome);
  void TellUntoldFailure(const Outcome& outcome);

  QWidget& window_;
  WindowController& controller_;
  DialogSeam& dialogs_;
  std::unique_ptr<FocusReturn> focusReturn_;
  std::vector<QPointer<QWidget>> locked_;
  // The button of the operation asked for, and the caption it gets back.
  QPointer<QPushButton> starter_;
  QString starterCaption_;
  // The running operation's Stop button, and a button pressed while it was one.
  QPointer<QPushButton> stopButton_;
  QPushButton* pressedAsStop_ = nullptr;
  bool verdictShown_ = false;
  std::function<void(const Outcome&)> afterJob_;
};

}  // namespace cartivo
