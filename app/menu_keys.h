#pragma once

class QMainWindow;

namespace velmora {

// Makes the menu bar of `window` reachable without a mouse, captions unchanged: F10
// opens the first menu, and Alt pressed and released alone gives the menu bar the
// focus, its first menu marked. Then the arrows walk the menus and their items,
// Return (or Down) opens a menu or runs an item, and Esc leaves. Call once the menus
// are built.
void UseMenuKeys(QMainWindow& window);

}  // namespace velmora
