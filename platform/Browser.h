#pragma once

#include <QUrl>

#include <functional>

/// The system's browser.
namespace Browser {

/// Hands `url` to the system's browser and returns at once; `failed` is
/// called later, on the window thread, when no browser took it.
///
/// On Linux and the other free Unixes that is xdg-open's verdict: Qt only
/// starts xdg-open and counts the page as opened, but xdg-open exits with a
/// status other than 0 when it finds nothing to show the page with (3 on a
/// system without a browser). Elsewhere, and where xdg-open is not
/// installed, it is Qt's own answer.
void open(const QUrl& url, std::function<void()> failed);

} // namespace Browser
