/*
 * Keeps each requested URL in one static list; the replacement opener returns true without
 * starting a browser.
 */
#include "support/OpenedUrls.h"

#include "shell/Help.h"

namespace OpenedUrls {
namespace {
QList<QUrl>& urls() {
    static QList<QUrl> u;
    return u;
}
} // namespace

void install() {
    Help::setUrlOpener([](const QUrl& url) {
        urls().append(url);
        return true;
    });
}

const QList<QUrl>& opened() {
    return urls();
}

void clear() {
    urls().clear();
}

} // namespace OpenedUrls
