#pragma once

#include <QUrl>

class QTextBrowser;

/// The user guide in a window of the program, for a system where no browser
/// takes it: the guide is plain HTML, which a QTextBrowser shows with its
/// headings, lists, tables and links.
namespace GuideWindow {

/// Shows the guide file `url` at its fragment (a heading's id) in the one
/// guide window, made on first use and brought to the front after that.
QTextBrowser& show(const QUrl& url);

/// The guide window while it is open; nullptr once it was closed.
QTextBrowser* current();

} // namespace GuideWindow
