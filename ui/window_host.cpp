#include "ui/window_host.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include "ui/device_advice.h"
#include "ui/main_form.h"

namespace cartivo {

void WindowHost::SetStatus(int panel, const std::string& text) {
  form_.statusPanels_[panel]->setText(QString::fromStdString(text));
}

std::string WindowHost::Status(int panel) const {
  return form_.statusPanels_[panel]->text().toStdString();
}

void WindowHost::SetProgress(int position) { form_.ProgressBar->setValue(position); }

int WindowHost::Progress() const { return form_.ProgressBar->value(); }

void WindowHost::ProcessEvents() { QCoreApplication::processEvents(); }

int WindowHost::MsgBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                       MsgIcon icon) {
  const int answer = form_.Dialogs().MsgBox(&form_, QString::fromStdString(text),
                                            QString::fromStdString(caption), buttons, icon,
                                            MsgDefault::Yes);
  // A Ctrl key released while the box was open shows on the format buttons at once.
  form_.CheckRControl();
  return answer;
}

int WindowHost::AskToDestroy(const std::string& text, const std::string& caption, MsgIcon icon) {
  const int answer = form_.Dialogs().MsgBox(&form_, QString::fromStdString(text),
                                            QString::fromStdString(caption), MsgButtons::YesNo,
                                            icon, MsgDefault::No);
  form_.CheckRControl();
  return answer;
}

void WindowHost::ShowBusyPanel(const std::string& caption) {
  form_.pFindGame->setText(QString::fromStdString(caption));
  form_.pFindGame->show();
  form_.pFindGame->raise();
}

void WindowHost::HideBusyPanel() { form_.pFindGame->hide(); }

void WindowHost::BeginOperation(OperationKind operation, bool stoppable) {
  form_.BeginOperation(form_.ButtonNameOf(operation), stoppable);
}

void WindowHost::EndOperation(OperationKind operation) {
  form_.EndOperation(form_.ButtonNameOf(operation), form_.CaptionOf(operation));
}

void WindowHost::ConnectionChanged(bool connected) {
  form_.imgConnect->setVisible(connected);
  form_.advice_->Update(form_.session_, form_.ruleFolders_);
}

void WindowHost::DeviceStateChanged() { form_.DeviceStateChanged(); }

void WindowHost::CardListChanged() { form_.RefreshCardList(); }

std::string WindowHost::Caption() const { return form_.windowTitle().toStdString(); }

void WindowHost::SetCaption(const std::string& caption) {
  form_.setWindowTitle(QString::fromStdString(caption));
}

}  // namespace cartivo
