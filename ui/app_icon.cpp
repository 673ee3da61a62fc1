#include "ui/app_icon.h"

// In a static library the icons' resource object is linked only when named:
// this names it. Outside any namespace, where the resource's function lives.
static void InitIconResource() { Q_INIT_RESOURCE(cartivo_icons); }

namespace cartivo {

QIcon AppIcon() {
  static const bool registered = (InitIconResource(), true);
  (void)registered;
  QIcon icon;
  for (const char* size : {"48x48", "64x64", "128x128", "256x256"}) {
    icon.addFile(QString(":/icons/%1/cartivo.png").arg(size));
  }
  return icon;
}

}  // namespace cartivo
