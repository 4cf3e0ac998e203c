#include "app/menu_keys.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>

namespace velmora {

namespace {

// Qt's menu bar walks its menus from the keyboard, and takes Alt alone, only under a
// style that asks for it; the desktop's own style (Fusion) does not.
class KeyboardMenuBarStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

void UseMenuKeys(QMainWindow& window) {
  QMenuBar* bar = window.menuBar();
  // Owned by the window, which deletes it after the menu bar, its earlier child.
  auto* style = new KeyboardMenuBarStyle;
  style->setParent(&window);
  bar->setStyle(style);
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
  QObject::connect(f10, &QShortcut::activated, bar, [bar] {
    if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().front());
  });
}

}  // namespace velmora
