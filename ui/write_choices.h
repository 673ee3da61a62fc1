// How the window writes, whichever part writes: "Write Check" (read what was
// written back and compare it) and "Full Write" (every block, whatever the card
// holds). The burn list's boxes set them; the user's last choice is remembered.
#pragma once

#include <QObject>

namespace cartivo {

// The settings that remember the boxes.
inline constexpr const char* kWriteCheckSetting = "WriteCheck";
inline constexpr const char* kFullWriteSetting = "FullWrite";

class WriteChoices : public QObject {
  Q_OBJECT

 public:
  // As the user last left them: checked writes on, full writes off at first.
  WriteChoices();

  bool Verify() const { return verify_; }
  bool Full() const { return full_; }
  void SetVerify(bool on);
  void SetFull(bool on);

 private:
  bool verify_;
  bool full_;
};

}  // namespace cartivo
