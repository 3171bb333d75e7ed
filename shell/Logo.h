#pragma once

#include <QPixmap>
#include <QRectF>

class QPainter;

/// The program's own logo: 188 by 72 pixels in 256 colours.
QPixmap mothLogo();

/// Paints the moth of the logo (two pairs of wings and the body) in the logo's
/// pixel coordinates, so the desktop icon draws the same shape at any size.
void paintMoth(QPainter& p);

/// The rectangle the moth covers in the logo, in pixels.
QRectF mothBounds();
