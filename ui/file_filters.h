// The file dialogs' filters, in the program's "Text|pattern|..." form.
#pragma once

namespace cartivo {

inline constexpr const char* kGamesFilter = "GB Game Files (*.gb;*.gbc)|*.gb;*.gbc|All Files (*.*)|*.*";
inline constexpr const char* kSaveFileFilter = "Game Boy Save File (*.sav)|*.sav|All Files (*.*)|*.*";

}  // namespace cartivo
