/*
 * Picks the set-up advice for a given system and the rule folders for the system the program is
 * built for. The advice is looked up at run time in a constant table, while the folders are
 * settled at compile time by kHostSystem.
 */
#include "install/usb_setup.h"

namespace cartivo {

namespace {

struct UsbSetupNote {
  HostSystem system;
  std::string_view text;
};

// The texts are string literals, so the views handed out stay valid for the whole run.
constexpr UsbSetupNote kUsbSetupNotes[] = {
    {HostSystem::Windows,
     "On Windows the adapter (USB id 4670:9394) works through WinUSB, the USB driver that comes with "
     "Windows. It has to be bound to the adapter once, with the adapter plugged in:\n"
     "  - with a driver installer such as Zadig (https://zadig.akeo.ie): choose Options > List All "
     "Devices, pick the device with USB ID 4670 9394, choose WinUSB as the driver and press Install "
     "Driver;\n"
     "  - or in the Device Manager: right-click the adapter (under Other devices), choose Update driver > "
     "Browse my computer for drivers > Let me pick from a list, then Universal Serial Bus devices > "
     "WinUSB Device, and confirm.\n"
     "Then unplug the adapter and plug it in again. Windows keeps the binding from then on."},
    {HostSystem::MacOS,
     "On macOS the adapter (USB id 4670:9394) needs no driver and no setting: it is a vendor-class USB "
     "device, which a program opens as it is. Plug it in and it is ready."},
};

}  // namespace

std::string_view UsbSetupText(HostSystem system) {
  for (const UsbSetupNote& note : kUsbSetupNotes) {
    if (note.system == system) return note.text;
  }
  return {};
}

RuleFolders RuleFoldersHere() {
  // The rule's code is built on Linux alone.
  if constexpr (kHostSystem == HostSystem::Linux) {
    // This is no template, so the branch is checked even where it is discarded, and
    // DefaultRuleFolders must be declared on every system.
    return DefaultRuleFolders();
  } else {
    return {};
  }
}

}  // namespace cartivo
