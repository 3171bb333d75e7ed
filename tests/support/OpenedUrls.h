#pragma once

#include <QList>
#include <QUrl>

/// Collects the URLs the program asks the system's browser to open, so that
/// no test starts a browser.
namespace OpenedUrls {

void install();
/// URLs asked for since the last clear().
const QList<QUrl>& opened();
void clear();

} // namespace OpenedUrls
