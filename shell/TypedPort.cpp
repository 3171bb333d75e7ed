/*
 * Matches typed text against the list's items first, then the system's devices, then the file
 * system; the first match wins.
 */
#include "shell/TypedPort.h"

#include <QFileInfo>

namespace {

QString withoutBlanks(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

} // namespace

TypedPort typedPort(const QString& text, const QStringList& items,
                    const QList<SerialDevice>& devices) {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    const QString bare = withoutBlanks(typed);
    // Because the list goes first, "COM1" on Windows means item 1 even if a device has that name.
    for (int i = 0; i < items.size(); ++i) {
        if (withoutBlanks(items[i]).compare(bare, Qt::CaseInsensitive) != 0)
            continue;
        // Item 0 is the prompt, so typing its text names no port.
        if (i == 0)
            return {};
        return {TypedPort::Kind::Item, i, {}};
    }
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity names = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity names = Qt::CaseSensitive;
#endif
    for (const SerialDevice& d : devices) {
        if (typed == d.path || typed == serialDeviceText(d) ||
            (!d.name.isEmpty() && typed.compare(d.name, names) == 0))
            return {TypedPort::Kind::Device, -1, d.path};
    }
    // A relative path is refused, since its meaning would depend on the working directory.
    if (QFileInfo(typed).isAbsolute() && isCharacterDevice(typed))
        return {TypedPort::Kind::Device, -1, typed};
    return {};
}
