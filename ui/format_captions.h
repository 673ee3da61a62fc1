// The format buttons of every part read "&Erase" in bold red while the right
// Ctrl key is down (the click then erases), "&Format" otherwise.
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QPushButton;

namespace cartivo {

class FormatCaptions : public QObject {
  Q_OBJECT

 public:
  FormatCaptions();

  void Add(QPushButton* button);
  // The captions for the key as it is now (also after a box that may have hidden its release).
  void Check();
  // True when a click now erases.
  static bool Erasing();

 private:
  std::vector<QPointer<QPushButton>> buttons_;
};

}  // namespace cartivo
