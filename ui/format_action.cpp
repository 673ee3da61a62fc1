#include "ui/format_action.h"

#include "ops/flows.h"
#include "ui/access_keys.h"
#include "ui/format_captions.h"
#include "ui/operation_look.h"
#include "ui/part_context.h"
#include "ui/window_controller.h"

namespace cartivo {

void FormatClick(const PartContext& context, QPushButton* button, bool wholeChip) {
  OperationLook& look = context.look;
  if (look.ClickTaken(button)) return;
  const bool erase = FormatCaptions::Erasing();
  if (!look.AskFirst(FormatQuestion(context.controller.GetSession(), erase, wholeChip))) return;
  look.Started(context.controller.Format(erase, wholeChip), button, captions::kFormat);
}

}  // namespace cartivo
