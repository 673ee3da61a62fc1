// The program's icon, the same pictures the desktop shows for it.
#pragma once

#include <QIcon>

namespace cartivo {

// The PNG renderings of packaging/cartivo.svg, carried inside the program
// (48, 64, 128 and 256 px), so no SVG support or installed theme is needed.
QIcon AppIcon();

}  // namespace cartivo
