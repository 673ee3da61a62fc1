// The library's device watch on the window's event loop: polled from a timer on
// the UI thread, it tells the window that the device set changed.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <string>

namespace cartivo {

class DeviceWatch;

class DeviceWatcher : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 250;

  DeviceWatcher(const std::string& adapterAddress, QObject* parent);
  ~DeviceWatcher() override;

  // What the timer runs: emits deviceSetChanged when the watch saw a change.
  void Poll();
  const char* Method() const;

 signals:
  void deviceSetChanged();

 private:
  std::unique_ptr<DeviceWatch> watch_;
  QTimer timer_;
};

}  // namespace cartivo
