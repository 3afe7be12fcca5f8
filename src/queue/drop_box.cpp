/*
 * Maps points on the drop grid to cells and turns a cell's size, kept in the display unit, into
 * inch bounds. It picks the red symbol by counting how many prints fit the usable area, swaps the
 * sides for the chosen part, labels sizes, matches them against the current bounds, and converts
 * sizes when the unit changes.
 */
#include "queue/drop_box.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "queue/units.h"

namespace lumora::queue {

namespace {

double inchesOf(double value, Unit unit) {
  return unit == Unit::Metric ? value / kMmPerInch : value;
}

}  // namespace

DropCell dropCellAt(int x, int y, int splitLine) {
  if (x < 0 || y < 0 || x >= kDropGridSize || y >= kDropGridSize) return {};
  return {(y / kDropCellSize) * 3 + (x / kDropCellSize) + 1, y % kDropCellSize <= splitLine};
}

DropSymbol recommendedSymbol(double w, double h, Unit unit, const PrinterMetrics& metrics) {
  w = inchesOf(w, unit);
  h = inchesOf(h, unit);
  const double dpiX = metrics.dpiX;
  const double dpiY = metrics.dpiY;
  const double usableWidth = metrics.usableWidth;
  const double usableHeight = metrics.usableHeight;
  if (w > 0 && h > 0 && dpiX * w <= usableWidth && dpiY * h <= usableHeight) {
    // Each count is whole prints down times whole prints across; turned swaps which side runs
    // across.
    const double upright = std::trunc(usableHeight / (dpiY * h)) * std::trunc(usableWidth / (dpiX * w));
    const double turned = std::trunc(usableWidth / (dpiX * h)) * std::trunc(usableHeight / (dpiY * w));
    // A tie goes to Upper.
    return upright >= turned ? DropSymbol::Upper : DropSymbol::Lower;
  }
  // The dpi checks guard the divisions. The area is wide when its height in inches is less than
  // its width.
  const bool wideArea = dpiX > 0 && dpiY > 0 && usableHeight / dpiY < usableWidth / dpiX;
  return wideArea && w > h ? DropSymbol::Upper : DropSymbol::Lower;
}

DropBounds dropBounds(double w, double h, bool upper, Unit unit) {
  DropBounds bounds{inchesOf(w, unit), inchesOf(h, unit)};
  // Upper makes x the smaller side and lower makes it the larger one; equal sides never swap.
  if ((upper && bounds.x > bounds.y) || (!upper && bounds.x < bounds.y)) std::swap(bounds.x, bounds.y);
  return bounds;
}

std::string dropSizeLabel(double w, double h) {
  char text[64];
  std::snprintf(text, sizeof text, "%5.2f x %5.2f", w, h);
  return text;
}

bool isCurrentDropSize(double w, double h, Unit unit, double boundX, double boundY) {
  w = inchesOf(w, unit);
  h = inchesOf(h, unit);
  // Metric sizes pass through a division; compare with a tolerance far
  // below anything a box can show.
  const auto same = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  return (same(boundX, w) && same(boundY, h)) || (same(boundX, h) && same(boundY, w));
}

double convertDropLength(double value, Unit from, Unit to) {
  if (from == to) return value;
  return to == Unit::Metric ? value * kMmPerInch : value / kMmPerInch;
}

}  // namespace lumora::queue
