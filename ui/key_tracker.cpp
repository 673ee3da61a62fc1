#include "ui/key_tracker.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace cartivo {

namespace {
#ifdef Q_OS_WIN
constexpr quint32 kVkControl = 0x11;
constexpr quint32 kVkLControl = 0xA2;
constexpr quint32 kVkRControl = 0xA3;
constexpr quint32 kExtendedScanCode = 0x100;  // set by the right-hand Ctrl key
#else
constexpr quint32 kControlL = 0xFFE3;  // X11 keysyms, also used by Wayland
constexpr quint32 kControlR = 0xFFE4;
#endif
}  // namespace

KeyTracker& KeyTracker::Instance() {
  static KeyTracker* tracker = new KeyTracker();  // lives as long as the application
  return *tracker;
}

KeyTracker::KeyTracker() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    setParent(app);
    app->installEventFilter(this);
    // A key released while another program has the focus is never seen here:
    // forget the keys when the application loses the focus.
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state != Qt::ApplicationActive && (left_ || right_)) Reset();
    });
  }
}

CtrlKey KeyTracker::CtrlOf(quint32 nativeVirtualKey, quint32 nativeScanCode) {
#ifdef Q_OS_WIN
  if (nativeVirtualKey == kVkLControl) return CtrlKey::Left;
  if (nativeVirtualKey == kVkRControl) return CtrlKey::Right;
  if (nativeVirtualKey == kVkControl) {
    return (nativeScanCode & kExtendedScanCode) ? CtrlKey::Right : CtrlKey::Left;
  }
#else
  (void)nativeScanCode;
  if (nativeVirtualKey == kControlL) return CtrlKey::Left;
  if (nativeVirtualKey == kControlR) return CtrlKey::Right;
#endif
  return CtrlKey::None;
}

void KeyTracker::Feed(quint32 nativeVirtualKey, quint32 nativeScanCode, bool press) {
  const CtrlKey key = CtrlOf(nativeVirtualKey, nativeScanCode);
  if (key != CtrlKey::None) (key == CtrlKey::Left ? left_ : right_) = press;
  emit keyEvent();
}

void KeyTracker::Set(CtrlKey key, bool down) {
  if (key == CtrlKey::Left) left_ = down;
  if (key == CtrlKey::Right) right_ = down;
  emit keyEvent();
}

void KeyTracker::Reset() {
  left_ = right_ = false;
  emit keyEvent();
}

bool KeyTracker::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    // A key event reaches the window first, then travels through the widgets:
    // take it once, at the window.
    if (watched->isWindowType()) {
      const auto* key = static_cast<QKeyEvent*>(event);
      Feed(key->nativeVirtualKey(), key->nativeScanCode(), type == QEvent::KeyPress);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace cartivo
