/*
 * Loads both write switches from the user's settings when built, with defaults for a first run,
 * and stores each one as soon as it is set.
 */
#include "ui/write_choices.h"

#include <QSettings>

namespace cartivo {

namespace {
QSettings Settings() { return QSettings("Cartivo", "Cartivo"); }
}  // namespace

WriteChoices::WriteChoices()
    : verify_(Settings().value(kWriteCheckSetting, true).toBool()),
      full_(Settings().value(kFullWriteSetting, false).toBool()) {}

void WriteChoices::SetVerify(bool on) {
  verify_ = on;
  Settings().setValue(kWriteCheckSetting, on);
}

void WriteChoices::SetFull(bool on) {
  full_ = on;
  Settings().setValue(kFullWriteSetting, on);
}

}  // namespace cartivo
