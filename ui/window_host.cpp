#include "ui/window_host.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <utility>

#include "support/space_time.h"
#include "ui/card_view.h"
#include "ui/device_advice.h"
#include "ui/main_form.h"

namespace cartivo {

void WindowHost::Post(std::function<void()> step) {
  if (QThread::currentThread() == form_.thread()) {
    step();
    return;
  }
  QMetaObject::invokeMethod(&form_, std::move(step), Qt::QueuedConnection);
}

void WindowHost::SetStatus(int panel, const std::string& text) {
  {
    const std::lock_guard lock(mutex_);
    status_[panel] = text;
  }
  if (QThread::currentThread() == form_.thread()) {
    form_.SetStatusText(panel, QString::fromStdString(text));
    return;
  }
  // One trip to the window at a time: a text still on its way is replaced by the newest.
  if (statusOnItsWay_[panel].exchange(true)) return;
  Post([this, panel] {
    statusOnItsWay_[panel] = false;
    form_.SetStatusText(panel, QString::fromStdString(Status(panel)));
  });
}

std::string WindowHost::Status(int panel) const {
  const std::lock_guard lock(mutex_);
  return status_[panel];
}

void WindowHost::SetProgress(int position) {
  // Only a move is worth a trip to the window, and one trip at a time.
  if (progress_.exchange(position) == position) return;
  if (QThread::currentThread() == form_.thread()) {
    form_.ProgressBar->setValue(position);
    return;
  }
  if (progressOnItsWay_.exchange(true)) return;
  Post([this] {
    progressOnItsWay_ = false;
    form_.ProgressBar->setValue(progress_);
  });
}

int WindowHost::AskOnWindowThread(const std::string& text, const std::string& caption, MsgButtons buttons,
                                  MsgIcon icon, MsgDefault byDefault) {
  const int answer = form_.Dialogs().MsgBox(&form_, QString::fromStdString(text),
                                            QString::fromStdString(caption), buttons, icon, byDefault);
  // A Ctrl key released while the box was open shows on the format buttons at once.
  form_.CheckRControl();
  return answer;
}

bool WindowHost::Ask(const Question& question) {
  return AskAnyThread(question.text, question.caption, MsgButtons::YesNo, question.icon, MsgDefault::No) ==
         kIdYes;
}

int WindowHost::AskAnyThread(const std::string& text, const std::string& caption, MsgButtons buttons,
                             MsgIcon icon, MsgDefault byDefault) {
  if (QThread::currentThread() == form_.thread()) {
    return AskOnWindowThread(text, caption, buttons, icon, byDefault);
  }
  // From the job's thread: the box opens on the window's, and the job waits for the answer.
  struct Answer {
    std::mutex mutex;
    std::condition_variable given;
    bool ready = false;
    int id = 0;
  };
  const auto answer = std::make_shared<Answer>();
  QMetaObject::invokeMethod(
      &form_,
      [this, answer, text, caption, buttons, icon, byDefault] {
        const int id = AskOnWindowThread(text, caption, buttons, icon, byDefault);
        const std::lock_guard lock(answer->mutex);
        answer->ready = true;
        answer->id = id;
        answer->given.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(answer->mutex);
  while (!answer->ready) {
    // A window closing under the job answers no more: the safe answer then.
    if (abandoned_) return buttons == MsgButtons::Ok ? kIdOk : kIdNo;
    answer->given.wait_for(lock, std::chrono::milliseconds(50));
  }
  return answer->id;
}

void WindowHost::OnProgress(const ProgressEvent& event) {
  const std::string text = ProgressText(event);
  if (event.phase == Phase::Complete && !text.empty()) {
    const std::lock_guard lock(mutex_);
    kept_ = text;
  }
  SetStatus(kPanelOperation, text);
}

void WindowHost::OnAnswered() {
  {
    const std::lock_guard lock(mutex_);
    if (!kept_.empty() && status_[kPanelOperation] == kept_) return;
  }
  SetStatus(kPanelOperation, "");
}

void WindowHost::TellFormatComplete() {
  if (formatDays_ < 0) return;
  const std::string text = "Format complete.  Time used: " + TimeText(formatDays_);
  {
    const std::lock_guard lock(mutex_);
    kept_ = text;
  }
  SetStatus(kPanelOperation, text);
}

void WindowHost::OnCardWork(CardWork work, bool running) {
  if (!running) {
    if (std::exchange(formatting_, false)) {
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - formatStart_;
      formatDays_ = took.count() / 86'400.0;
    }
    Post([this] { form_.pFindGame->hide(); });
    return;
  }
  if (work == CardWork::Formatting) {
    formatting_ = true;
    formatStart_ = std::chrono::steady_clock::now();
    formatDays_ = -1;
  }
  Post([this, shown = QString::fromStdString(CardWorkText(work))] {
    form_.pFindGame->setText(shown);
    form_.pFindGame->show();
    form_.pFindGame->raise();
  });
}

void WindowHost::BeginOperation(OperationKind operation, bool stoppable) {
  Post([this, operation, stoppable] { form_.BeginOperation(form_.ButtonNameOf(operation), stoppable); });
}

void WindowHost::OperationEnded(OperationKind operation) {
  // The operation is over: a Stop asked of it does not reach the end steps that follow.
  form_.runner_.OperationEnded();
  Post([this, operation] {
    form_.RestoreOperationButton(form_.ButtonNameOf(operation), form_.CaptionOf(operation));
  });
}

void WindowHost::ConnectionChanged(bool connected) {
  Post([this, connected, opened = OpenStateOf(form_.GetSession())] {
    form_.imgConnect->setVisible(connected);
    form_.advice_->Update(opened, form_.ruleFolders_);
  });
}

void WindowHost::DeviceStateChanged() {
  Post([this, view = ViewOf(form_.GetSession())] { form_.DeviceStateChanged(view); });
}

void WindowHost::CardListChanged() {
  Post([this, view = ViewOf(form_.GetSession())] { form_.RefreshCardList(view); });
}

void WindowHost::OnFailure(const Failure& failure) {
  {
    const std::lock_guard lock(mutex_);
    record_.failures.push_back(failure);
  }
  PanelHost::OnFailure(failure);
}

void WindowHost::StartRecord() {
  const std::lock_guard lock(mutex_);
  record_ = {};
}

JobRecord WindowHost::Record() const {
  const std::lock_guard lock(mutex_);
  return record_;
}

}  // namespace cartivo
