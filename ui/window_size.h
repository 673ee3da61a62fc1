// The main window's size at the platform's default font; a larger font makes it
// larger, and the panels that lie over it grow with it.
#pragma once

namespace cartivo {

inline constexpr int kClientWidth = 504;
inline constexpr int kClientHeight = 449;

}  // namespace cartivo
