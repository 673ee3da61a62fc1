// A main window over a simulated card in a temporary folder, with dialogs that
// the test answers. Nothing here waits on a modal box: an unanswered file dialog
// is cancelled, an unanswered question is answered no.
#pragma once

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/rom_builder.h"
#include "sim/sim_adapter.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"

namespace cartivo::testing {

struct ShownDialog {
  QString kind;  // "open", "save", "folder", "box"
  FileRequest request;
  QString text;
  QString caption;
  MsgButtons buttons = MsgButtons::Ok;
  MsgIcon icon = MsgIcon::None;
  MsgDefault defaultButton = MsgDefault::Yes;  // what Return would have answered
};

class ScriptedDialogs : public DialogSeam {
 public:
  FileAnswer OpenFiles(QWidget*, const FileRequest& request) override {
    shown.push_back({"open", request, {}, {}, {}, {}, {}});
    return NextFile();
  }
  FileAnswer SaveFile(QWidget*, const FileRequest& request) override {
    shown.push_back({"save", request, {}, {}, {}, {}, {}});
    return NextFile();
  }
  QString ChooseFolder(QWidget*, const QString& title) override {
    shown.push_back({"folder", {}, title, {}, {}, {}, {}});
    if (folders.empty()) return {};
    QString folder = folders.front();
    folders.pop_front();
    return folder;
  }
  int MsgBox(QWidget*, const QString& text, const QString& caption, MsgButtons buttons,
             MsgIcon icon, MsgDefault defaultButton) override {
    shown.push_back({"box", {}, text, caption, buttons, icon, defaultButton});
    if (buttons == MsgButtons::Ok) return kIdOk;
    if (answers.empty()) return kIdNo;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::vector<ShownDialog> Boxes() const {
    std::vector<ShownDialog> boxes;
    for (const auto& d : shown) {
      if (d.kind == "box") boxes.push_back(d);
    }
    return boxes;
  }

  std::vector<ShownDialog> shown;
  std::deque<FileAnswer> files;  // answers of open and save dialogs, in order
  std::deque<QString> folders;
  std::deque<int> answers;  // answers of yes/no questions

 private:
  FileAnswer NextFile() {
    if (files.empty()) return {};
    FileAnswer answer = files.front();
    files.pop_front();
    return answer;
  }
};

class Window {
 public:
  // A card image of `chipSize` bytes with `contents`; no image at all when chipSize is 0.
  // `arguments`: the window's command line (its start switch).
  explicit Window(uint32_t chipSize = 0x800000, const std::vector<Placed>& contents = {},
                  const QStringList& arguments = {})
      : imagePath(dir / "card.bin") {
    if (chipSize != 0) MakeChipImage(imagePath, chipSize, contents);
    dialogs = new ScriptedDialogs();
    form = std::make_unique<TMainForm>("sim:" + imagePath, std::unique_ptr<DialogSeam>(dialogs),
                                       nullptr, arguments);
  }
  // Shows the window and waits for its start-up (connection, identification, listing).
  bool Start() {
    form->show();
    for (int i = 0; i < 1000 && !form->Started(); ++i) QTest::qWait(5);
    return form->Started();
  }
  SimAdapter* Sim() const { return dynamic_cast<SimAdapter*>(form->GetSession().GetLink()); }
  Session& session() const { return form->GetSession(); }
  template <typename W = QPushButton>
  W* Get(const char* name) const {
    return form->findChild<W*>(QString::fromLatin1(name));
  }
  std::vector<RecordedFrame> FramesOf(Command command) const {
    std::vector<RecordedFrame> out;
    for (const auto& f : Sim()->Frames()) {
      if (f.command == command) out.push_back(f);
    }
    return out;
  }
  size_t CountOf(Command command) const { return FramesOf(command).size(); }
  std::string Rom(const std::string& name, const std::string& title, uint32_t size, uint8_t seed) {
    const std::string path = dir / name;
    WriteFile(path, MakeRom(title, size, seed));
    return path;
  }
  // Runs `step` at every event pump of the running operation until it returns true.
  void During(std::function<bool()> step) {
    auto* timer = new QTimer(form.get());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
      if (step()) {
        timer->stop();
        timer->deleteLater();
      }
    });
    timer->start();
  }

  TempDir dir;
  std::string imagePath;
  ScriptedDialogs* dialogs = nullptr;  // owned by the form
  std::unique_ptr<TMainForm> form;
};

inline FileAnswer Files(const std::vector<std::string>& paths, int filterIndex = 0) {
  FileAnswer answer;
  for (const auto& p : paths) answer.paths << QString::fromStdString(p);
  answer.filterIndex = filterIndex;
  return answer;
}

}  // namespace cartivo::testing
