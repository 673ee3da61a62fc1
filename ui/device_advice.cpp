/*
 * Turns the outcome of the last adapter open into advice for the user and shows it.
 * ConnectionAdvice picks the text from the failure kind; for a refused access it goes through
 * AccessAdvice, which on Linux looks for an installed rule and elsewhere takes the system's setup
 * text. DeviceAdvice::Update puts that text on the panel at each call, and opens a box only for an
 * adapter that is present but unusable. The text itself serves as the key that keeps the same box
 * from opening twice in a row.
 */
#include "ui/device_advice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "install/usb_setup.h"
#include "support/file_util.h"
#include "support/text_util.h"
#include "ui/dialogs.h"
#include "ui/file_paths.h"

namespace cartivo {

namespace {

constexpr const char* kPanelDescription = "Device state";

// Where the access rule lies when one is installed; "" when none is.
std::string InstalledRule(const RuleFolders& rules) {
  // The folders are tried in the order given and the first hit wins, so the advice names one path
  // even if several folders hold the rule.
  for (const std::string& folder : rules.search) {
    const std::string path = AddBackslash(folder) + kUdevRuleFileName;
    if (FileExists(path)) return path;
  }
  return "";
}

QString RuleAdvice(const RuleFolders& rules, const std::string& command) {
  // Looked up afresh on each call: once the rule is installed the text changes, so a user still
  // without access gets a new box with the replug step instead of the command.
  const std::string installed = InstalledRule(rules);
  if (!installed.empty()) {
    return QString::fromStdString("The access rule " + installed +
                                  " is installed: unplug the adapter and plug it in again so that it "
                                  "applies. It gives access to the user logged in at this machine.");
  }
  return QString::fromStdString("The udev rule " + AddBackslash(rules.target) + kUdevRuleFileName +
                                " gives the user at this machine access to it. Install it from a "
                                "terminal with:\n" +
                                command + "\nthen unplug the adapter and plug it in again.");
}

// What gives this user the adapter: the udev rule on Linux, the system's own step elsewhere.
QString AccessAdvice(const RuleFolders& rules, const std::string& command) {
  if (kHostSystem == HostSystem::Linux) return RuleAdvice(rules, command);
  const std::string_view text = UsbSetupText(kHostSystem);
  // The view's length is passed along because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Because(const AdapterOpenState& session) {
  return session.openError.empty() ? QString() : " (" + QString::fromStdString(session.openError) + ")";
}

}  // namespace

std::string InstallRulesCommandHere() {
  if constexpr (kHostSystem == HostSystem::Linux) {
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("cartivo-cli");
    return InstallRulesCommand(QFileInfo(beside).isExecutable() ? EnginePath(beside) : "cartivo-cli");
  } else {
    return "";  // no rule to install
  }
}

QString ConnectionAdvice(const AdapterOpenState& session, const RuleFolders& rules,
                         const std::string& command) {
  if (session.connected) return {};
  switch (session.openFailure) {
    case OpenFailure::None:
    case OpenFailure::NotPresent:
      return "No adapter found" + Because(session) +
             ". Plug the adapter in; the window connects as soon as it appears.";
    case OpenFailure::NoAccess:
      return "The adapter is plugged in, but this user may not open it.\n\n" + AccessAdvice(rules, command);
    case OpenFailure::InUse:
      return "The adapter is plugged in, but another program holds it" + Because(session) +
             ".\n\nClose that program, then unplug the adapter and plug it in again.";
    case OpenFailure::Unusable:
      // On Windows that is the adapter without WinUSB bound to it.
      return "The adapter is plugged in, but it cannot be used" + Because(session) + "." +
             (kHostSystem == HostSystem::Windows ? "\n\n" + AccessAdvice(rules, command) : QString());
  }
  // Reached only by a value outside the cases above; Update then clears the tool tip.
  return {};
}

DeviceAdvice::DeviceAdvice(QWidget& window, QLabel& panel, DialogSeam& dialogs)
    : QObject(&window), window_(window), panel_(panel), dialogs_(dialogs) {
  panel_.setAccessibleDescription(kPanelDescription);
}

void DeviceAdvice::Update(const AdapterOpenState& session, const RuleFolders& rules) {
  const QString advice = ConnectionAdvice(session, rules, InstallRulesCommandHere());
  panel_.setToolTip(advice);
  panel_.setAccessibleDescription(advice.isEmpty() ? QString(kPanelDescription)
                                                   : QString(kPanelDescription) + ": " + advice);
  // Not plugged in is the everyday case: the panel says so. An adapter that is there
  // and still not usable needs the user to act: a box, once for each cause.
  const bool actNow = !session.connected && session.openFailure != OpenFailure::None &&
                      session.openFailure != OpenFailure::NotPresent;
  if (!actNow) {
    // Forgetting the text here lets a fault be told again after a gap: no access, no access, not
    // present, no access opens two boxes, not one or three.
    told_.clear();
    return;
  }
  if (advice == told_) return;
  // Stored before the box opens, so that an Update arriving while it is still up finds the text
  // already told.
  told_ = advice;
  dialogs_.MsgBox(&window_, advice, window_.windowTitle(), MsgButtons::Ok, MsgIcon::Warning, MsgDefault::Yes);
}

}  // namespace cartivo
