// A list's context menu, reached from the mouse and the keyboard alike: the
// right mouse button opens it where it was pressed; the menu key, Shift+F10
// and the platform's keyboard context event open it under the current row.
// The menu is the window's child, so that a screen reader finds it in the
// window's tree while it is open.
#pragma once

class QMenu;
class QAbstractItemView;

namespace cartivo {

void AttachListMenu(QAbstractItemView& list, QMenu& menu);

}  // namespace cartivo
