#pragma once

#include <QRect>

/// Window designs give places and sizes in twips, 1440 to the inch; the screen
/// works in pixels at its logical resolution.
namespace Twips {

/// Logical dots per inch of the primary screen (96 when there is none).
double logicalDpi();
int toPixels(int twips);
QRect rect(int left, int top, int width, int height);

} // namespace Twips
