#include "ui/format_captions.h"

#include <QPushButton>

#include "ui/access_keys.h"
#include "ui/key_tracker.h"
#include "ui/text_colour.h"

namespace cartivo {

FormatCaptions::FormatCaptions() {
  connect(&KeyTracker::Instance(), &KeyTracker::keyEvent, this, &FormatCaptions::Check);
}

void FormatCaptions::Add(QPushButton* button) { buttons_.emplace_back(button); }

bool FormatCaptions::Erasing() { return KeyTracker::Instance().RightCtrlDown(); }

void FormatCaptions::Check() {
  const bool erase = Erasing();
  for (const QPointer<QPushButton>& button : buttons_) {
    if (!button) continue;
    button->setText(erase ? captions::kErase : captions::kFormat);
    Emphasise(button, Qt::red, erase);
  }
}

}  // namespace cartivo
