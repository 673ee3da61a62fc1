// Which button of the window an operation locks as its Stop button, and the
// caption it gets back at the operation's end. The engines name operations,
// never widgets.
#pragma once

#include "support/engine_events.h"
#include "ui/access_keys.h"

namespace cartivo {

struct OperationButton {
  OperationKind operation;
  const char* button;   // the object name
  const char* caption;  // restored at the end
};

inline constexpr OperationButton kOperationButtons[] = {
    {OperationKind::WriteList, "btnWrite", captions::kWrite},
    {OperationKind::ReadGames, "btnRead", captions::kRead},
    {OperationKind::AdvancedRead, "btnReadAll", captions::kRead},
    {OperationKind::AdvancedWrite, "btnWriteAll", captions::kWrite},
    {OperationKind::FormatPage, "btnEraseChip", captions::kFormat},
    {OperationKind::FormatChip, "btnAllFormat", captions::kFormat},
    {OperationKind::ReadSave, "btnReadSRAM", captions::kReadSram},
    {OperationKind::WriteSave, "btnWriteSRAM", captions::kWriteSram},
    {OperationKind::TestPass, "btnTestSRAM", captions::kTest},
    {OperationKind::TestWrite, "btnTestWrite", captions::kWrite},
};

inline const OperationButton& ButtonOf(OperationKind operation) {
  for (const OperationButton& entry : kOperationButtons) {
    if (entry.operation == operation) return entry;
  }
  return kOperationButtons[0];
}

}  // namespace cartivo
