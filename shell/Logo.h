#pragma once

#include <QPixmap>

/// The program's own logo: 188 by 72 pixels in 256 colours.
QPixmap mothLogo();
