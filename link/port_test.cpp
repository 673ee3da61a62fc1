/*
 * Holds the state of the port test and carries it between the buttons, the hex fields and the
 * adapter. Clicks change only the buttons; BuildFromButtons turns them into field texts, and
 * ShowRegisters sets both from register values. Writes are taken from the fields and followed by a
 * read, so the model ends up showing what that read returned.
 */
#include "link/port_test.h"

#include <charconv>

#include "link/session.h"
#include "support/text_util.h"

namespace cartivo {

namespace {
constexpr uint8_t kP3FixedBits = 0xC0;  // P3.7 and P3.6 do not exist
constexpr uint8_t PinMask(int port) { return port == 3 ? 0x3F : 0xFF; }
}  // namespace

std::string RegisterText(uint8_t value) { return HexPadded(value, 2); }

PortTestModel::PortTestModel() {
  fields.fill("FF");
  direction_.fill(0xFF);
  value_.fill(0xFF);
  group_.fill(kArrowBoth);
}

std::string PortTestModel::DirectionCaption(int port, int pin) const {
  return Bit(direction_[port], pin) ? InputArrow(port) : OutputArrow(port);
}

std::string PortTestModel::ValueCaption(int port, int pin) const {
  return Bit(value_[port], pin) ? "1" : "0";
}

PortRegisters PortTestModel::FieldRegisters() const {
  PortRegisters registers{};
  for (size_t i = 0; i < registers.size(); ++i) {
    registers[i] = static_cast<uint8_t>(HexTextToValue(fields[i]) & 0xFF);
  }
  return registers;
}

void PortTestModel::ShowRegisters(const PortRegisters& registers) {
  for (size_t i = 0; i < registers.size(); ++i) fields[i] = RegisterText(registers[i]);
  for (int port = 0; port < kPortCount; ++port) {
    direction_[port] = registers[static_cast<size_t>(port)];
    // The directions of all ports come first, then their values in the same order.
    value_[port] = registers[static_cast<size_t>(port + kPortCount)];
  }
  for (int port = 0; port < 3; ++port) {
    const std::string& text = fields[static_cast<size_t>(port)];
    // The group arrow needs all eight pins alike: FF is input, 00 is output, and a mix such as F0
    // shows both.
    group_[port] = text == "FF" ? InputArrow(port) : text == "00" ? OutputArrow(port) : kArrowBoth;
  }
}

// Flips this pin alone: FF with pin 3 clicked becomes F7.
void PortTestModel::ClickDirection(int port, int pin) { direction_[port] ^= uint8_t(1u << pin); }

void PortTestModel::ClickValue(int port, int pin) { value_[port] ^= uint8_t(1u << pin); }

void PortTestModel::ClickGroup(int port) {
  // A port showing both arrows counts as not input, so its first click makes every pin an input
  // and the next one an output.
  const bool toInput = group_[port] != InputArrow(port);
  group_[port] = toInput ? InputArrow(port) : OutputArrow(port);
  direction_[port] = toInput ? 0xFF : 0x00;
}

PortRegisters PortTestModel::BuildFromButtons() {
  PortRegisters registers{};
  for (int port = 0; port < kPortCount; ++port) {
    const uint8_t fixed = port == 3 ? kP3FixedBits : 0;
    // For port 3 the two top bits are sent as ones whatever the buttons hold: 0x15 becomes 0xD5.
    registers[static_cast<size_t>(port)] = (direction_[port] & PinMask(port)) | fixed;
    registers[static_cast<size_t>(port + kPortCount)] = (value_[port] & PinMask(port)) | fixed;
  }
  for (size_t i = 0; i < registers.size(); ++i) fields[i] = RegisterText(registers[i]);
  return registers;
}

bool ReadPortRegisters(Session& session, PortTestModel& model) {
  PortRegisters registers{};
  const bool ok = session.ReadPorts(registers);
  // Runs after a failed read too, showing the zeros set above or whatever ReadPorts stored.
  model.ShowRegisters(registers);
  return ok;
}

bool WritePortRegisters(Session& session, PortTestModel& model) {
  const bool written = session.WritePorts(model.FieldRegisters());
  // Kept apart from the && below so that the read happens even when the write failed.
  const bool read = ReadPortRegisters(session, model);
  return written && read;
}

bool RebuildPortRegisters(Session& session, PortTestModel& model) {
  model.BuildFromButtons();
  const bool written = WritePortRegisters(session, model);
  const bool read = ReadPortRegisters(session, model);
  return written && read;
}

// Gives 0 unless the whole text is a non-negative number that fits an int: "250" gives 250, while
// "", "12x", " 7" and "-5" give 0.
int AutoReadInterval(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || value < 0) return 0;
  return value;
}

}  // namespace cartivo
