// The library's device set watch on the window's event loop: a timer on the UI
// thread polls it and tells the window that the device set changed.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "link/device_set_watch.h"

namespace cartivo {

class DeviceWatchTimer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 250;

  // `device`: what the watch looks at (WatchedDeviceOf, adapters/adapter_table.h).
  DeviceWatchTimer(const WatchedDevice& device, QObject* parent);
  ~DeviceWatchTimer() override;

  // What the timer runs: emits deviceSetChanged when the watch saw a change.
  void Poll();
  const char* Method() const;

 signals:
  void deviceSetChanged();

 private:
  std::unique_ptr<DeviceSetWatch> watch_;
  QTimer timer_;
};

}  // namespace cartivo
