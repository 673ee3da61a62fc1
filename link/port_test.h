// The port test window without its widgets: the eight register fields, the pin
// and group buttons as their captions read, and the exchanges they start. The
// window draws this model; the command line and the tests use it directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace cartivo {

class Session;

using PortRegisters = std::array<uint8_t, 8>;  // directions P0-P3, then values P0-P3

constexpr int kPortCount = 4;
// Register order of WritePorts and of the ReadPorts reply, with the fields' labels.
inline constexpr const char* kPortRegisterNames[8] = {"P0IO", "P1IO", "P2IO", "P3IO", "P0", "P1", "P2", "P3"};
// P3 has six pins; its registers' bits 7 and 6 are always 1 when built from the buttons.
constexpr int PinCount(int port) { return port == 3 ? 6 : 8; }

inline constexpr const char* kArrowRight = "->";
inline constexpr const char* kArrowLeft = "<-";
inline constexpr const char* kArrowBoth = "<->";

class PortTestModel {
 public:
  PortTestModel();

  // A 1 direction bit points into the controller: "->" left of it (P0, P1), "<-" right of it (P2, P3).
  static const char* InputArrow(int port) { return port < 2 ? kArrowRight : kArrowLeft; }
  static const char* OutputArrow(int port) { return port < 2 ? kArrowLeft : kArrowRight; }

  std::string DirectionCaption(int port, int pin) const;
  std::string ValueCaption(int port, int pin) const;  // "1" (button up) or "0" (down)
  bool ValueDown(int port, int pin) const { return !Bit(value_[port], pin); }
  // P0IO, P1IO, P2IO: an arrow when the direction field reads "FF" or "00", else "<->".
  const std::string& GroupCaption(int port) const { return group_[port]; }

  // The register fields P0IO ... P3IO, P0 ... P3, in register order.
  std::array<std::string, 8> fields;

  // The bytes the Write button sends: each field through HexTextToValue, low 8 bits.
  PortRegisters FieldRegisters() const;
  // What a Read shows: fields, pin buttons and group buttons from the eight bytes.
  void ShowRegisters(const PortRegisters& registers);

  // Clicks on the buttons; each flips what the button shows. The caller then
  // runs RebuildPortRegisters.
  void ClickDirection(int port, int pin);
  void ClickValue(int port, int pin);
  void ClickGroup(int port);  // P0IO, P1IO or P2IO: all eight pins at once
  // The registers as the buttons show them (P3's bits 7 and 6 set), written to the fields.
  PortRegisters BuildFromButtons();

 private:
  static bool Bit(uint8_t byte, int pin) { return (byte >> pin) & 1u; }

  std::array<uint8_t, kPortCount> direction_{};  // bit k: pin k's direction button, 1 = input
  std::array<uint8_t, kPortCount> value_{};      // bit k: pin k's value button, 1 = "1"
  std::array<std::string, 3> group_;
};

// The Read button: ReadPorts into a zeroed buffer; the model shows whatever arrived.
bool ReadPortRegisters(Session& session, PortTestModel& model);
// The Write button: WritePorts with the fields' bytes, then a Read.
bool WritePortRegisters(Session& session, PortTestModel& model);
// After a pin or group button changed: the fields are rebuilt from the buttons,
// then a Write (WritePorts, ReadPorts) and one more Read, so the buttons end up
// showing what the adapter reports.
bool RebuildPortRegisters(Session& session, PortTestModel& model);

// The "Auto read" interval in milliseconds from the spin edit's text; 0 means no
// timer at all (an interval of 0, or a text that is not a number).
int AutoReadInterval(const std::string& text);

// Two upper-case hexadecimal digits.
std::string RegisterText(uint8_t value);

}  // namespace cartivo
