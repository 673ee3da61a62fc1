// A list's double-click, from the mouse and the keyboard alike: a double-click
// on its rows, or Enter on the list, runs the same handler.
#pragma once

#include <functional>

class QAbstractItemView;

namespace cartivo {

void OnListActivated(QAbstractItemView& list, std::function<void()> handler);

}  // namespace cartivo
