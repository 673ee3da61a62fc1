// The adapter table: every form an adapter address takes, one row each, with
// how it is checked, opened, watched and explained. The front ends check the
// addresses they are given against it (cartivo-cli's --adapter and
// CARTIVO_ADAPTER, the window's CARTIVO_ADAPTER) and word their help and
// messages from it; the session opens through it (AdapterOpenerWith); the
// window's device watch looks where it says. It sits above link/ and sim/ (it
// knows every kind of adapter); the layers below carry an address as text and
// reach it only through the AdapterOpener a front end gives the Session.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "link/device_set_watch.h"
#include "link/link.h"

namespace cartivo {

struct AdapterAddress;

// How this run opens a simulated adapter's card image.
struct SimImageUse {
  bool createMissing = false;  // a missing image becomes an erased 8 MiB chip (the commands that write)
  bool readOnly = false;  // the image and its save file are opened for reading only (commands that only read)
};

// One form of adapter address.
struct AdapterForm {
  // As help and messages write it: "usb", "sim:PATH".
  std::string_view form;
  // Every address of this form starts with `prefix`. With `takesPath` a path
  // follows it, and the address is well formed when the path is not empty;
  // without, the address is `prefix` itself.
  std::string_view prefix;
  bool takesPath;
  // What ADDR means in this form, for cartivo-cli --help (its lines broken as the help shows them).
  std::string_view help;
  // Opens the adapter at a well formed address of this form. Null when there is
  // none; `why` (never null) gets what went wrong when known, `failure` (never null) its kind.
  std::unique_ptr<Link> (*open)(const AdapterAddress& address, std::string* why, OpenFailure* failure);
  // What the device watch looks at to see this adapter come and go.
  WatchedDevice (*watch)(const AdapterAddress& address);
};

// The first row is the default adapter: the one an empty address opens.
extern const std::array<AdapterForm, 2> kAdapterForms;

// An address taken apart by its row.
struct AdapterAddress {
  const AdapterForm* form = nullptr;
  std::string text;   // as given ("" for the default adapter)
  std::string path;   // what follows the prefix of a form that takes a path ("" else)
  SimImageUse image;  // how a simulated adapter opens its card image `path`
};

// The default adapter's address (the one "" stands for): the first row's.
std::string DefaultAdapterAddress();
// The address of a simulated adapter over the card image `imagePath`.
std::string SimAdapterAddress(const std::string& imagePath);

// How an address stands against the table.
enum class AddressFit {
  Unknown,    // of no form in the table
  Malformed,  // of a form, but not well formed ("sim:" without a path)
  WellFormed,
};
AddressFit FitOfAddress(std::string_view text);

// The row and parts of an address of a form in the table, well formed or not
// ("" is the default adapter's); no form (nullptr) for any other.
AdapterAddress ParseAdapterAddress(std::string_view text);

// The forms joined for a message: each as `before` + form + `after`, with
// ", " between them and " or " before the last: "usb or sim:PATH",
// "--adapter usb or --adapter sim:PATH", "\"usb\" or \"sim:PATH\"".
std::string AdapterFormList(std::string_view before = "", std::string_view after = "");
// ADDR explained for cartivo-cli --help: "ADDR is " + each row's help, joined as above.
std::string AdapterHelpText();

// Opens the adapter at `address` (its simulated card image as `image` says).
// Null when there is none, and when the address is of no form (failure
// NotPresent); a malformed one is its row's to refuse. `why`, when given, receives what went wrong, when known; `failure`,
// when given, its kind (None when it opened). A simulated adapter also takes its
// settings from the environment (CARTIVO_SIM_*).
std::unique_ptr<Link> OpenAdapter(const std::string& address, SimImageUse image = {},
                                  std::string* why = nullptr, OpenFailure* failure = nullptr);
// The session's opener: OpenAdapter with `image` for a simulated adapter.
AdapterOpener AdapterOpenerWith(SimImageUse image);

// What the device watch looks at for `address`: nothing for an address of no form.
WatchedDevice WatchedDeviceOf(const std::string& address);

}  // namespace cartivo
