/*
 * Keeps the main window's placement as four numbers in a settings group and converts it between
 * pixels and units of 1/1440 inch. Loading and saving each open a Store of their own, so no state
 * is shared between calls. The conversions take the resolution from the screen passed in.
 */
#include "app/placement_settings.h"

#include <QScreen>
#include <QSettings>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

struct Key {
  const char* name;
  int fallback;
};

constexpr Key kLeft{"MainLeft", 1000};
constexpr Key kTop{"MainTop", 1000};
constexpr Key kWidth{"MainWidth", 6500};
constexpr Key kHeight{"MainHeight", 6500};

// At 96 dots per inch a pixel is 1440 / 96 = 15 units.
constexpr double kUnitsPerInch = 1440.0;

class Store {
 public:
  Store() : settings_(QStringLiteral("Velmora"), QStringLiteral("Velmora")) {
    settings_.beginGroup(QStringLiteral("Settings"));
  }

  // Decimal text as QString::toDouble reads it (C locale, an exponent allowed),
  // rounded; anything else, or a value out of range, gives the default.
  int read(const Key& key) const {
    bool ok = false;
    const double value = settings_.value(QLatin1String(key.name)).toString().toDouble(&ok);
    // An absent key reads as empty text, which fails the conversion. The range is tested before
    // the cast to int; \"12.5\" passes and rounds to 13.
    if (!ok || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<int>::max())
      return key.fallback;
    return static_cast<int>(std::lround(value));
  }

  void write(const Key& key, int value) {
    settings_.setValue(QLatin1String(key.name), QString::number(value));
  }

  // sync() writes the pending values now, so that status() can tell whether that worked.
  bool flush() {
    settings_.sync();
    return settings_.status() == QSettings::NoError;
  }

  QString path() const { return settings_.fileName(); }

 private:
  QSettings settings_;
};

int toPixels(int units, double dotsPerInch) {
  return static_cast<int>(std::lround(units * dotsPerInch / kUnitsPerInch));
}

// The nearest unit need not be the one loaded: 1000 units become 67 pixels at 96 dots per inch,
// which are saved as 1005 and load as 67 again.
int toUnits(int pixels, double dotsPerInch) {
  return static_cast<int>(std::lround(pixels * kUnitsPerInch / dotsPerInch));
}

}  // namespace

MainPlacement LoadMainPlacement() {
  const Store store;
  return {store.read(kLeft), store.read(kTop), store.read(kWidth), store.read(kHeight)};
}

bool SaveMainPlacement(const MainPlacement& placement) {
  Store store;
  store.write(kLeft, placement.left);
  store.write(kTop, placement.top);
  store.write(kWidth, placement.width);
  store.write(kHeight, placement.height);
  return store.flush();
}

QString MainPlacementStore() { return Store().path(); }

// Horizontal and vertical lengths use their own resolutions, as these may differ.
QRect ToPixels(const MainPlacement& placement, const QScreen& screen) {
  const double x = screen.logicalDotsPerInchX();
  const double y = screen.logicalDotsPerInchY();
  return {toPixels(placement.left, x), toPixels(placement.top, y), toPixels(placement.width, x),
          toPixels(placement.height, y)};
}

MainPlacement FromPixels(const QRect& rect, const QScreen& screen) {
  const double x = screen.logicalDotsPerInchX();
  const double y = screen.logicalDotsPerInchY();
  return {toUnits(rect.x(), x), toUnits(rect.y(), y), toUnits(rect.width(), x),
          toUnits(rect.height(), y)};
}

}  // namespace velmora
