// What a click on a format or a blank check button does, whichever part's
// button it is: the main panel's Format (the selected page) and the panels'
// whole-chip ones go through the same steps.
#pragma once

class QPushButton;

namespace cartivo {

struct PartContext;

// A click on `button`: a format, or an erase while the right Ctrl key is down,
// of the selected page or, `wholeChip`, of the whole chip; asked first, then
// started with `button` as the operation's.
void FormatClick(const PartContext& context, QPushButton* button, bool wholeChip);
// A click on a blank check button: the whole chip looked at, `button` the operation's.
void BlankCheckClick(const PartContext& context, QPushButton* button);

}  // namespace cartivo
