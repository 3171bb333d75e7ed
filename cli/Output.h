#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>

// What moth-cli reads from its command line and writes to its standard streams. Words of the
// command line are decoded without losing a byte (see core/ArgumentText), so a file name that is
// not valid UTF-8 opens the file it names and is shown as given. Every write to standard output
// is checked: a script that reads a run from a full disk or a closed pipe must not be told that
// all went well.

namespace cli {

/// The program's arguments as words of text.
QStringList argumentsOf(int argc, char** argv);

/// A word of the command line as the file name it was given as.
std::filesystem::path pathOf(const QString& word);

/// The bytes a text is written as: UTF-8, with the bytes of a file name kept as they came.
QByteArray bytesOf(const QString& text);

/// Writes to standard output; once a write has failed, nothing more is written.
void printOut(const QByteArray& bytes);
void printOut(const QString& text);

/// Flushes standard output. Returns why a write or the flush failed, in the system's words; empty
/// when everything reached it.
QString outputFailure();

/// Writes to standard error (where a failure could not be told anywhere else).
void printErr(const QString& text);

/// One line of progress on standard error, rewritten in place, shown only when standard error is
/// a terminal (a log or a pipe gets none of it) and not asked to be quiet.
class StatusLine {
public:
    explicit StatusLine(bool wanted);
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;
    bool shown() const { return shown_; }
    /// Puts the text in place of the line's text.
    void show(const QString& text);
    /// Takes the line away, so that the next message stands in its place.
    void clear();
    /// Leaves the line as it stands and moves on to the next.
    void finish();

private:
    bool shown_;
    QString text_;
};

} // namespace cli
