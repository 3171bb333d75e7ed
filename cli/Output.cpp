/*
 * Carries text between the command line, Qt strings and the standard streams, keeping the bytes of
 * file names intact. The first failed write to standard output is remembered for the whole
 * program: later writes are then dropped and outputFailure() reports the cause, so it belongs
 * after the last printOut(). Standard error stays outside this record.
 */
#include "cli/Output.h"

#include "cli/core/ArgumentText.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace cli {

namespace {

// The first failure of a write to standard output, in the system's words.
QString& outputError() {
    static QString error;
    return error;
}

void noteFailure() {
    // EIO stands in when errno is 0, so that the text names a failure rather than success.
    if (outputError().isEmpty())
        outputError() = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
}

} // namespace

QStringList argumentsOf(int argc, char** argv) {
#ifdef Q_OS_WIN
    // The system hands the program its words as UTF-16; Qt reads them from there.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments();
#else
    QStringList words;
    for (int i = 0; i < argc; ++i) {
        const std::u16string text = decodeArgument(argv[i]);
        words << QString::fromUtf16(text.data(), qsizetype(text.size()));
    }
    return words;
#endif
}

std::filesystem::path pathOf(const QString& word) {
#ifdef Q_OS_WIN
    return std::filesystem::path(word.toStdWString());
#else
    return std::filesystem::path(bytesOf(word).toStdString());
#endif
}

QByteArray bytesOf(const QString& text) {
    return QByteArray::fromStdString(encodeArgument(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()))));
}

void printOut(const QByteArray& bytes) {
    if (!outputError().isEmpty() || bytes.isEmpty())
        return;
    // A successful call need not reset errno, so an old value could be reported as the cause of
    // this write's failure.
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) !=
        std::size_t(bytes.size()))
        noteFailure();
}

void printOut(const QString& text) {
    printOut(bytesOf(text));
}

QString outputFailure() {
    if (outputError().isEmpty()) {
        errno = 0;
        // Bytes may still sit in the stream's buffer, so a full disk can show up only at this
        // flush.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            noteFailure();
    }
    return outputError();
}

void printErr(const QString& text) {
    const QByteArray bytes = bytesOf(text);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

StatusLine::StatusLine(bool wanted)
#ifdef Q_OS_WIN
    : shown_(wanted && _isatty(_fileno(stderr)) != 0)
#else
    : shown_(wanted && isatty(STDERR_FILENO) == 1)
#endif
{
}

void StatusLine::show(const QString& text) {
    if (!shown_ || text == text_)
        return;
    // Blanks over what is left of a longer text before.
    const qsizetype pad = std::max<qsizetype>(0, text_.size() - text.size());
    // Going from 12 characters to 9 appends 3 blanks; text_ keeps the text without them, as those
    // cells are then blank already.
    printErr(QLatin1Char('\r') + text + QString(pad, QLatin1Char(' ')));
    text_ = text;
}

void StatusLine::clear() {
    // An empty text_ also covers a line that is not shown, because show() then stores nothing.
    if (!text_.isEmpty())
        printErr(QLatin1Char('\r') + QString(text_.size(), QLatin1Char(' ')) + QLatin1Char('\r'));
    text_.clear();
}

void StatusLine::finish() {
    if (!text_.isEmpty())
        printErr(QStringLiteral("\n"));
    text_.clear();
}

} // namespace cli
