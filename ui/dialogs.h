// Everything the window asks the user goes through this seam: file dialogs,
// the folder choice and message boxes. The window uses QtDialogs; tests put in
// their own answers, so no test waits on a modal box.
#pragma once

#include <QString>
#include <QStringList>

#include "support/operation_host.h"

class QMessageBox;
class QWidget;

namespace cartivo {

// A file dialog's setup. The filter is in the program's "Text|pattern|..." form.
struct FileRequest {
  QString filter;
  QString fileName;    // preset name, with or without a folder
  QString defaultExt;  // added to a typed name without an extension ("" = none)
  QString title;
};

struct FileAnswer {
  QStringList paths;    // empty when cancelled
  int filterIndex = 0;  // the filter chosen, counted from 0
  bool Chosen() const { return !paths.isEmpty(); }
};

class DialogSeam {
 public:
  virtual ~DialogSeam() = default;
  // Existing files only; several may be chosen.
  virtual FileAnswer OpenFiles(QWidget* parent, const FileRequest& request) = 0;
  // Asks before overwriting an existing file.
  virtual FileAnswer SaveFile(QWidget* parent, const FileRequest& request) = 0;
  // Empty when cancelled.
  virtual QString ChooseFolder(QWidget* parent, const QString& title) = 0;
  // Returns kIdOk, kIdYes or kIdNo; kIdYesToAll or kIdNoToAll too for MsgButtons::YesNoAll.
  // `defaultButton`: what Return answers in a question.
  virtual int MsgBox(QWidget* parent, const QString& text, const QString& caption, MsgButtons buttons,
                     MsgIcon icon, MsgDefault defaultButton) = 0;
  // Shows a folder in the desktop's file manager; false when it could not be
  // opened. A seam that does not show folders opens none.
  virtual bool OpenFolder(const QString& /*path*/) { return false; }
};

// A message box as the real dialogs show it, set up but not run.
void SetUpMsgBox(QMessageBox& box, const QString& text, const QString& caption, MsgButtons buttons,
                 MsgIcon icon, MsgDefault defaultButton);

// "GB Game Files (*.gb;*.gbc)|*.gb;*.gbc|All Files (*.*)|*.*" as Qt filters
// ("GB Game Files (*.gb *.gbc)", "All Files (*)").
QStringList QtNameFilters(const QString& filter);

// The real dialogs. Remembers the folder last used, as the platform's dialogs do.
class QtDialogs : public DialogSeam {
 public:
  FileAnswer OpenFiles(QWidget* parent, const FileRequest& request) override;
  FileAnswer SaveFile(QWidget* parent, const FileRequest& request) override;
  QString ChooseFolder(QWidget* parent, const QString& title) override;
  int MsgBox(QWidget* parent, const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon,
             MsgDefault defaultButton) override;
  bool OpenFolder(const QString& path) override;

 private:
  FileAnswer Run(QWidget* parent, const FileRequest& request, bool save);
  QString lastFolder_;
};

}  // namespace cartivo
