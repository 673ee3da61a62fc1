// Ends the program as Qt ends it when its last window closes, for a window that
// closes after it was hidden (the close question hides the window until the
// job it waits for has ended): to Qt a hidden window is no window that closes,
// so its own "last window closed" never comes, and the program would live on
// unseen, holding the adapter. Nothing happens while another window of the
// program's is shown, or when the program does not quit with its last window.
#pragma once

class QWidget;

namespace cartivo {

void QuitAsLastWindow(const QWidget& window);

}  // namespace cartivo
