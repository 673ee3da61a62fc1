// Which Ctrl key is down, left or right, for the whole application. Qt merges
// both into one modifier, so the tracker watches every key press and release
// with its native code (X11/Wayland keysyms Control_L/Control_R, Windows
// VK_LCONTROL/VK_RCONTROL). Handlers ask it at the moment of a click; tests
// feed it directly.
#pragma once

#include <QObject>

class QKeyEvent;

namespace cartivo {

enum class CtrlKey { None, Left, Right };

class KeyTracker : public QObject {
  Q_OBJECT

 public:
  // The one tracker; installs itself as an application event filter on first use.
  static KeyTracker& Instance();

  bool LeftCtrlDown() const { return left_; }
  bool RightCtrlDown() const { return right_; }

  // Which Ctrl key a native key code (and scan code) names on this platform.
  static CtrlKey CtrlOf(quint32 nativeVirtualKey, quint32 nativeScanCode);
  // A key press or release with its native codes.
  void Feed(quint32 nativeVirtualKey, quint32 nativeScanCode, bool press);
  // Sets a Ctrl key directly (tests, and the release nobody saw when focus left).
  void Set(CtrlKey key, bool down);
  void Reset();

 signals:
  // After every key press or release that reached the application.
  void keyEvent();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyTracker();
  bool left_ = false;
  bool right_ = false;
};

}  // namespace cartivo
