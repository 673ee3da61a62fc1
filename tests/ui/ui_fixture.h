// A main window over a simulated card in a temporary folder, with dialogs that
// the test answers. Nothing here waits on a modal box: an unanswered file dialog
// is cancelled, an unanswered question is answered no.
//
// The window runs its work on the adapter on a thread of its own. Every look at
// the window through this fixture (Get, Sim, session, Status, the frame counts)
// first lets the running job end, so a test reads what the user sees once the
// window is idle again; During holds the job at each frame to look and act
// while it runs. The window's lists are read and picked through model_cells.h.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/rom_builder.h"
#include "model_cells.h"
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
  int MsgBox(QWidget*, const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon,
             MsgDefault defaultButton) override {
    shown.push_back({"box", {}, text, caption, buttons, icon, defaultButton});
    if (buttons == MsgButtons::Ok) return kIdOk;
    if (answers.empty()) return kIdNo;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  bool OpenFolder(const QString& path) override {
    openedFolders.push_back(path);
    return true;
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
  std::deque<int> answers;             // answers of questions (yes/no, yes/no to all)
  std::vector<QString> openedFolders;  // shown in the file manager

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
    auto* scripted = new ScriptedDialogs();
    dialogs = {this, scripted};
    form = std::make_unique<TMainForm>("sim:" + imagePath, std::unique_ptr<DialogSeam>(scripted), nullptr,
                                       arguments);
  }
  ~Window() {
    // A job held at a frame is let go before the window goes.
    *alive_ = false;
    form.reset();
  }
  // Shows the window and waits for its start-up (connection, identification, listing).
  bool Start() {
    form->show();
    for (int i = 0; i < 2000 && !form->Started(); ++i) QTest::qWait(5);
    return form->Started() && WaitIdle();
  }
  // Lets the running job (and what waits for it) end; false after 60 s.
  bool WaitIdle() const {
    if (inStep_) return true;  // the job is held at a frame: look at it as it is
    QElapsedTimer clock;
    clock.start();
    while (!form->Idle()) {
      if (clock.elapsed() > 60000) return false;
      QTest::qWait(1);
    }
    return true;
  }
  SimAdapter* Sim() const {
    WaitIdle();
    return dynamic_cast<SimAdapter*>(form->GetSession().GetLink());
  }
  Session& session() const {
    WaitIdle();
    return form->GetSession();
  }
  QString Status(int panel) const {
    WaitIdle();
    return form->StatusText(panel);
  }
  template <typename W = QPushButton>
  W* Get(const char* name) const {
    WaitIdle();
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
  // Holds the next job at every frame the adapter receives (before it acts on
  // it) and runs `step` on the window's thread meanwhile, until it returns true:
  // what a user would see and do at that moment of the operation.
  void During(std::function<bool()> step) {
    auto done = std::make_shared<bool>(false);
    std::shared_ptr<std::atomic<bool>> alive = alive_;
    TMainForm* window = form.get();
    bool* inStep = &inStep_;
    Sim()->onFrame = [=](const DecodedFrame&) {
      if (*done || !*alive) return;
      struct Turn {
        std::mutex mutex;
        std::condition_variable over;
        bool ran = false;
      };
      auto turn = std::make_shared<Turn>();
      QMetaObject::invokeMethod(
          window,
          [=] {
            *inStep = true;
            if (step()) *done = true;
            *inStep = false;
            const std::lock_guard lock(turn->mutex);
            turn->ran = true;
            turn->over.notify_all();
          },
          Qt::QueuedConnection);
      std::unique_lock lock(turn->mutex);
      while (!turn->ran && *alive) turn->over.wait_for(lock, std::chrono::milliseconds(20));
    };
  }

  TempDir dir;
  std::string imagePath;
  // The scripted dialogs (owned by the form); a look at them waits like Get.
  struct Dialogs {
    const Window* window = nullptr;
    ScriptedDialogs* scripted = nullptr;
    ScriptedDialogs* operator->() const {
      window->WaitIdle();
      return scripted;
    }
  } dialogs;
  std::unique_ptr<TMainForm> form;

 private:
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  bool inStep_ = false;
};

inline FileAnswer Files(const std::vector<std::string>& paths, int filterIndex = 0) {
  FileAnswer answer;
  for (const auto& p : paths) answer.paths << QString::fromStdString(p);
  answer.filterIndex = filterIndex;
  return answer;
}

}  // namespace cartivo::testing
