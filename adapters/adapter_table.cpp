/*
 * Resolves the text of an adapter address against a constant table whose rows hold a prefix, a
 * help text and two functions, one to open the adapter and one to say what to watch. OpenAdapter
 * and WatchedDeviceOf both parse the address, then call through the row it matched, so neither
 * branches on the kind of adapter. Address checks, help and messages read the same rows. A
 * simulated adapter takes its faults and trace file from the environment once it is open.
 */
#include "adapters/adapter_table.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "link/usb_link.h"
#include "sim/sim_adapter.h"
#include "support/platform.h"

namespace cartivo {

namespace {

constexpr std::string_view kSimPrefix = "sim:";

// The simulated adapter's settings from the environment, for trying paths by
// hand and from tests that run the programs. Every CARTIVO_SIM_* variable is
// read here, once, when the adapter opens.
void ApplySimEnvironment(SimAdapter& sim) {
  // CARTIVO_SIM_FAULTS: the fault list ("unplug=100,slow=1", see ParseSimFaults).
  if (const char* faults = std::getenv("CARTIVO_SIM_FAULTS")) {
    if (!ParseSimFaults(faults, sim.Faults())) {
      std::fprintf(stderr, "CARTIVO_SIM_FAULTS: cannot read \"%s\"; no faults set\n", faults);
      // Drops whatever the parser may have stored before it gave up, so no part of a bad list
      // takes effect; the adapter still opens.
      sim.Faults() = {};
    }
  }
  // CARTIVO_SIM_TRACE: a file that gets one line for every frame the adapter takes.
  if (const char* trace = std::getenv("CARTIVO_SIM_TRACE"); trace && !sim.SetTrace(trace)) {
    std::fprintf(stderr, "CARTIVO_SIM_TRACE: cannot open \"%s\"; no trace kept\n", trace);
  }
}

std::unique_ptr<Link> OpenUsb(const AdapterAddress&, std::string* why, OpenFailure* failure) {
  return OpenUsbAdapter({}, why, failure);
}

WatchedDevice WatchUsb(const AdapterAddress&) { return {WatchedDevice::Kind::UsbBus, ""}; }

std::unique_ptr<Link> OpenSim(const AdapterAddress& address, std::string* why, OpenFailure* failure) {
  auto sim = SimAdapter::Open(address.path, address.image.createMissing, why, address.image.readOnly);
  // A failed open is sorted by whether the image is there: present but refused is Unusable, absent
  // is NotPresent. The error_code overload reports a failed query instead of throwing.
  if (sim) {
    ApplySimEnvironment(*sim);
    *failure = OpenFailure::None;
  } else {
    // The simulated adapter is plugged in while its image exists.
    std::error_code error;
    *failure = std::filesystem::exists(platform::PathFromUtf8(address.path), error) ? OpenFailure::Unusable
                                                                                    : OpenFailure::NotPresent;
  }
  return sim;
}

// The simulated adapter is plugged in while its card image exists.
WatchedDevice WatchSim(const AdapterAddress& address) { return {WatchedDevice::Kind::File, address.path}; }

// A path form matches on its prefix alone, so a bare "sim:" still belongs to its row; a form
// without a path must match whole, so "usb2" does not.
bool OfForm(const AdapterForm& row, std::string_view text) {
  return row.takesPath ? text.starts_with(row.prefix) : text == row.prefix;
}

// One text for each row, with ", " between them and " or " before the last.
template <typename Text>
std::string JoinRows(Text text) {
  std::string joined;
  for (size_t i = 0; i < kAdapterForms.size(); ++i) {
    // With two rows, i = 1 is already the last and gets " or "; a third row would turn that into
    // ", ".
    if (i > 0) joined += i + 1 == kAdapterForms.size() ? " or " : ", ";
    joined += text(kAdapterForms[i]);
  }
  return joined;
}

}  // namespace

// The first row has to be a form without a path, since DefaultAdapterAddress returns its prefix as
// a complete address.
const std::array<AdapterForm, 2> kAdapterForms = {{
    {"usb", "usb", false, "\"usb\" (the default: the first USB adapter)", OpenUsb, WatchUsb},
    {"sim:PATH", kSimPrefix, true,
     "sim:PATH, a simulated adapter\n"
     "over the chip image PATH; the commands that write create a missing image as an erased\n"
     "8 MiB chip.",
     OpenSim, WatchSim},
}};

std::string DefaultAdapterAddress() { return std::string(kAdapterForms.front().prefix); }

std::string SimAdapterAddress(const std::string& imagePath) { return std::string(kSimPrefix) + imagePath; }

// Empty text matches no row and comes back Unknown, although ParseAdapterAddress takes it for the
// default. "sim:" is exactly as long as its prefix, 4 characters, hence Malformed.
AddressFit FitOfAddress(std::string_view text) {
  for (const AdapterForm& row : kAdapterForms) {
    if (!OfForm(row, text)) continue;
    return row.takesPath && text.size() == row.prefix.size() ? AddressFit::Malformed : AddressFit::WellFormed;
  }
  return AddressFit::Unknown;
}

AdapterAddress ParseAdapterAddress(std::string_view text) {
  AdapterAddress address;
  address.text = text;
  if (text.empty()) {
    address.form = &kAdapterForms.front();
    return address;
  }
  for (const AdapterForm& row : kAdapterForms) {
    if (!OfForm(row, text)) continue;
    address.form = &row;
    if (row.takesPath) address.path = text.substr(row.prefix.size());
    break;
  }
  return address;
}

std::string AdapterFormList(std::string_view before, std::string_view after) {
  return JoinRows([&](const AdapterForm& row) { return std::string(before).append(row.form).append(after); });
}

std::string AdapterHelpText() {
  return "ADDR is " + JoinRows([](const AdapterForm& row) { return std::string(row.help); });
}

std::unique_ptr<Link> OpenAdapter(const std::string& address, SimImageUse image, std::string* why,
                                  OpenFailure* failure) {
  OpenFailure ignoredFailure = OpenFailure::None;
  std::string ignoredWhy;
  if (!failure) failure = &ignoredFailure;
  if (!why) why = &ignoredWhy;
  // Clears any earlier message first; for an address of no form, `why` stays empty and only
  // `failure` tells.
  why->clear();
  AdapterAddress parsed = ParseAdapterAddress(address);
  if (!parsed.form) {
    *failure = OpenFailure::NotPresent;
    return nullptr;
  }
  parsed.image = image;
  std::unique_ptr<Link> link = parsed.form->open(parsed, why, failure);
  // A link opened from "" carries "usb" as its address, not the empty text.
  if (link) link->SetAddress(parsed.text.empty() ? DefaultAdapterAddress() : parsed.text);
  return link;
}

// `image` is captured by value, so the opener stays usable after this call returns.
AdapterOpener AdapterOpenerWith(SimImageUse image) {
  return [image](const std::string& address, std::string* why, OpenFailure* failure) {
    return OpenAdapter(address, image, why, failure);
  };
}

WatchedDevice WatchedDeviceOf(const std::string& address) {
  const AdapterAddress parsed = ParseAdapterAddress(address);
  return parsed.form ? parsed.form->watch(parsed) : WatchedDevice{};
}

}  // namespace cartivo
