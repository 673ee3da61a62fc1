// What the window tells a user whose adapter did not connect: why, as far as
// the last open found out, and what to do about it. The device panel keeps
// "Device Disconnected"; its tool tip and accessible description carry the
// advice. An adapter that is there but cannot be used (no access, held by
// another program) is also told in a box, once for each cause it meets.
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "install/udev_rule.h"
#include "ui/card_view.h"

class QLabel;
class QWidget;

namespace cartivo {

class DialogSeam;

// The command that installs the access rule, for the cartivo-cli beside this
// program (else the one on the search path).
std::string InstallRulesCommandHere();

// The advice for the session's last open; "" when the adapter is connected.
QString ConnectionAdvice(const AdapterOpenState& session, const RuleFolders& rules,
                         const std::string& command);

class DeviceAdvice : public QObject {
  Q_OBJECT

 public:
  // `panel`: the device state panel of `window`, whose boxes go through `dialogs`.
  DeviceAdvice(QWidget& window, QLabel& panel, DialogSeam& dialogs);

  // After every open of the adapter.
  void Update(const AdapterOpenState& session, const RuleFolders& rules);

 private:
  QWidget& window_;
  QLabel& panel_;
  DialogSeam& dialogs_;
  QString told_;  // the cause last told in a box; "" once the adapter came or went
};

}  // namespace cartivo
