/*
 * Polls a DeviceWatch from a repeating timer and passes each change it reports on as a signal.
 */
#include "ui/device_watcher.h"

#include "link/device_watch.h"

namespace cartivo {

DeviceWatcher::DeviceWatcher(const std::string& adapterAddress, QObject* parent)
    : QObject(parent), watch_(std::make_unique<DeviceWatch>(adapterAddress)) {
  connect(&timer_, &QTimer::timeout, this, &DeviceWatcher::Poll);
  timer_.start(kPollMs);
}

// Defined here, where DeviceWatch is a complete type, as unique_ptr needs to delete it.
DeviceWatcher::~DeviceWatcher() = default;

void DeviceWatcher::Poll() {
  if (watch_->Poll()) emit deviceSetChanged();
}

const char* DeviceWatcher::Method() const { return watch_->Method(); }

}  // namespace cartivo
