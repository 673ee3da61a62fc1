// An OperationHost for tests: records what the user would see and answers
// message boxes from a script.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "burn/burn_list.h"
#include "support/panel_host.h"

namespace cartivo::testing {

struct ShownBox {
  std::string text;
  std::string caption;
  MsgButtons buttons;
  MsgIcon icon;
};

class RecordingHost : public PanelHost {
 public:
  void SetStatus(int panel, const std::string& text) override {
    status[panel] = text;
    statusHistory[panel].push_back(text);
  }
  void SetProgress(int position) override {
    progress = position;
    progressHistory.push_back(position);
  }
  void BetweenBlocks() override {
    ++eventPumps;
    if (onEvents) onEvents();
  }
  // A question: recorded as its box, answered from the script (yes by default).
  bool Ask(const Question& question) override {
    boxes.push_back({question.text, question.caption, MsgButtons::YesNo, question.icon});
    if (answers.empty()) return true;
    const int answer = answers.front();
    answers.pop_front();
    return answer == kIdYes;
  }
  // What covers the card list, as the window shows it.
  void OnCardWork(CardWork work, bool running) override {
    busyPanel = running ? CardWorkText(work) : "";
    if (running) busyPanelHistory.push_back(busyPanel);
  }
  // Answers "stop" from the (stopAfterAsks + 1)-th question on; never when negative.
  bool StopRequested() const override { return stopAfterAsks >= 0 && ++stopAsks > stopAfterAsks; }
  void ConnectionChanged(bool isConnected) override { connected = isConnected; }

  // A front end's showing of an outcome's notices: each as its box, in order.
  void Tell(const std::vector<Notice>& notices) {
    for (const Notice& notice : notices)
      boxes.push_back({notice.text, notice.caption, MsgButtons::Ok, notice.icon});
  }

  std::string status[2];
  std::vector<std::string> statusHistory[2];
  int progress = 0;
  std::vector<int> progressHistory;
  long eventPumps = 0;
  std::function<void()> onEvents;  // runs between two blocks, as a click would
  std::vector<ShownBox> boxes;
  std::deque<int> answers;  // scripted message box answers; default: yes / ok
  std::string busyPanel;
  std::vector<std::string> busyPanelHistory;
  bool connected = false;
  int stopAfterAsks = -1;
  mutable int stopAsks = 0;
};

// Adds a file to the burn list as the front ends do: a refusal is shown as its box.
inline AddResult AddTo(BurnList& list, const std::string& path, RecordingHost& host) {
  Notice refusal;
  const AddResult result = list.AddFile(path, &refusal);
  if (result != AddResult::Added) host.Tell({refusal});
  return result;
}

}  // namespace cartivo::testing
