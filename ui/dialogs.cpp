#include "ui/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace cartivo {

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList out;
  // Takes the parts two by two, so a last text without a pattern is left out: "A|*.a|B" gives one
  // filter.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      if (p == "*.*") p = "*";  // every file, also those without an extension
    }
    // The description may show its patterns in brackets already; Qt reads the last bracket.
    QString text = parts[i];
    // Only the last bracket goes: "GB (old) (*.gb)" becomes "GB (old)" before the patterns are
    // added again.
    if (text.endsWith(')') && text.contains(" (")) text.truncate(text.lastIndexOf(" ("));
    out << text + " (" + patterns.join(' ') + ")";
  }
  return out;
}

FileAnswer QtDialogs::Run(QWidget* parent, const FileRequest& request, bool save) {
  QFileDialog dialog(parent, request.title);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile lets a save name a file that does not exist yet.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFiles);
  dialog.setOption(QFileDialog::ReadOnly, false);
  const QStringList filters = QtNameFilters(request.filter);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(request.defaultExt);
  const QFileInfo preset(request.fileName);
  // A bare name must not set the directory: its absolutePath would be the working directory, not
  // the folder last used.
  if (!request.fileName.isEmpty() && request.fileName.contains('/')) {
    dialog.setDirectory(preset.absolutePath());
  } else if (!lastFolder_.isEmpty()) {
    dialog.setDirectory(lastFolder_);
  }
  if (!request.fileName.isEmpty()) dialog.selectFile(preset.fileName());
  FileAnswer answer;
  if (dialog.exec() != QDialog::Accepted) return answer;
  answer.paths = dialog.selectedFiles();
  // QtNameFilters keeps the order of the filters, so the position here also counts in the
  // request's own filter. An unmatched name falls back to the first.
  answer.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  if (answer.filterIndex < 0) answer.filterIndex = 0;
  if (!answer.paths.isEmpty()) lastFolder_ = QFileInfo(answer.paths.first()).absolutePath();
  return answer;
}

FileAnswer QtDialogs::OpenFiles(QWidget* parent, const FileRequest& request) {
  return Run(parent, request, false);
}

FileAnswer QtDialogs::SaveFile(QWidget* parent, const FileRequest& request) {
  return Run(parent, request, true);
}

QString QtDialogs::ChooseFolder(QWidget* parent, const QString& title) {
  return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}

void SetUpMsgBox(QMessageBox& box, const QString& text, const QString& caption, MsgButtons buttons,
                 MsgIcon icon, MsgDefault defaultButton) {
  box.setWindowTitle(caption);
  box.setText(text);
  switch (icon) {
    case MsgIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MsgIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case MsgIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MsgIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case MsgIcon::None:
      break;
  }
  if (buttons == MsgButtons::YesNoAll) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
  } else if (buttons == MsgButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(defaultButton == MsgDefault::No ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
  }
}

int QtDialogs::MsgBox(QWidget* parent, const QString& text, const QString& caption, MsgButtons buttons,
                      MsgIcon icon, MsgDefault defaultButton) {
  QMessageBox box(parent);
  SetUpMsgBox(box, text, caption, buttons, icon, defaultButton);
  const int pressed = box.exec();
  if (buttons == MsgButtons::Ok) return kIdOk;
  switch (pressed) {
    case QMessageBox::Yes:
      return kIdYes;
    case QMessageBox::YesToAll:
      return kIdYesToAll;
    case QMessageBox::NoToAll:
      return kIdNoToAll;
    default:
      return kIdNo;
  }
}

bool QtDialogs::OpenFolder(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace cartivo
