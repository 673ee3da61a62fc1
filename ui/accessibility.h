// What assistive technology learns of the windows beyond what the standard
// widgets tell: the main window is a window (a frame), not a bare client area,
// and holds the menus it opens;
// a control under a panel is neither showing nor focusable; a group box is
// named by the title it shows.
#pragma once

class QWidget;

namespace cartivo {

// Installs the program's accessible interfaces; safe to call more than once.
void InstallAccessibility();

// A panel lies over `widget` (or no longer does): a screen reader is told it
// went (or came back), and finds it neither showing nor focusable meanwhile.
void SetCoveredForReaders(QWidget& widget, bool covered);

}  // namespace cartivo
