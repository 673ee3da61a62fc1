// Which button of the window an operation locks as its Stop button, and the
// caption it gets back at the operation's end. The engines name operations,
// never widgets.
#pragma once

#include "support/engine_events.h"

namespace cartivo {

struct OperationButton {
  OperationKind operation;
  const char* button;   // the object name
  const char* caption;  // restored at the end
};

inline constexpr OperationButton kOperationButtons[] = {
    {OperationKind::WriteList, "btnWrite", "&Write"},
    {OperationKind::ReadGames, "btnRead", "&Read"},
    {OperationKind::AdvancedRead, "btnReadAll", "&Read"},
    {OperationKind::AdvancedWrite, "btnWriteAll", "&Write"},
    {OperationKind::FormatPage, "btnEraseChip", "&Format"},
    {OperationKind::FormatChip, "btnAllFormat", "&Format"},
    {OperationKind::ReadSave, "btnReadSRAM", "&Read SRAM"},
    {OperationKind::WriteSave, "btnWriteSRAM", "&Write SRAM"},
    {OperationKind::TestPass, "btnTestSRAM", "Test"},
    {OperationKind::TestWrite, "btnTestWrite", "&Write"},
};

inline const OperationButton& ButtonOf(OperationKind operation) {
  for (const OperationButton& entry : kOperationButtons) {
    if (entry.operation == operation) return entry;
  }
  return kOperationButtons[0];
}

}  // namespace cartivo
