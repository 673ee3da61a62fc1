#include "ui/device_watch_timer.h"

namespace cartivo {

DeviceWatchTimer::DeviceWatchTimer(const WatchedDevice& device, QObject* parent)
    : QObject(parent), watch_(std::make_unique<DeviceSetWatch>(device)) {
  connect(&timer_, &QTimer::timeout, this, &DeviceWatchTimer::Poll);
  timer_.start(kPollMs);
}

DeviceWatchTimer::~DeviceWatchTimer() = default;

void DeviceWatchTimer::Poll() {
  if (watch_->Poll()) emit deviceSetChanged();
}

const char* DeviceWatchTimer::Method() const { return watch_->Method(); }

}  // namespace cartivo
