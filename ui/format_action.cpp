#include "ui/format_action.h"

#include <QPushButton>

#include "ops/flows.h"
#include "ui/access_keys.h"
#include "ui/format_captions.h"
#include "ui/operation_look.h"
#include "ui/part_context.h"
#include "ui/window_controller.h"

namespace cartivo {

void FormatClick(const PartContext& context, QPushButton* button, bool wholeChip) {
  // Several buttons take this way: the clicked one is the operation's.
  if (context.look.ClickTaken(button)) return;
  const bool erase = FormatCaptions::Erasing();
  if (!context.look.AskFirst(FormatQuestion(context.controller.GetSession(), erase, wholeChip))) return;
  context.look.Started(context.controller.Format(erase, wholeChip), button, captions::kFormat);
}

void BlankCheckClick(const PartContext& context, QPushButton* button) {
  if (context.look.ClickTaken(button)) return;
  context.look.Started(context.controller.BlankCheck(), button, button->text());
}

}  // namespace cartivo
