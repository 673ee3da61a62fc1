// The steps every format button takes, whichever part it stands in: a click
// that is no Stop asks the format's (or, with the right Ctrl key, the erase's)
// question, and the page or the whole chip is formatted; the button gets
// "&Format" back at the end.
#pragma once

class QPushButton;

namespace cartivo {

struct PartContext;

void FormatClick(const PartContext& context, QPushButton* button, bool wholeChip);

}  // namespace cartivo
