// What assistive technology learns of the windows beyond what the standard
// widgets tell: the main window is a window (a frame), not a bare client area.
#pragma once

namespace cartivo {

// Installs the program's accessible interfaces; safe to call more than once.
void InstallAccessibility();

}  // namespace cartivo
