// What a system needs before the program may open the adapter, and who sees to
// it. On Linux a udev rule (udev_rule.h), which install-rules and the window's
// start-up place. Windows and macOS need no file of ours: Windows binds its own
// WinUSB driver to the device once, at the user's hand; macOS lets a program open
// a vendor-class device as it is. There the program only explains, and changes
// nothing. The system is chosen when the program is built.
#pragma once

#include <string_view>

#include "install/udev_rule.h"

namespace cartivo {

enum class HostSystem { Linux, Windows, MacOS };

#if defined(_WIN32)
inline constexpr HostSystem kHostSystem = HostSystem::Windows;
#elif defined(__APPLE__)
inline constexpr HostSystem kHostSystem = HostSystem::MacOS;
#else
inline constexpr HostSystem kHostSystem = HostSystem::Linux;
#endif

// What a user of `system` is told to do, once, so that the adapter can be
// opened; "" for Linux, whose texts are the rule installer's (DriverInstallText).
std::string_view UsbSetupText(HostSystem system);

// The rule's folders on a system that uses a rule; none elsewhere.
RuleFolders RuleFoldersHere();

}  // namespace cartivo
