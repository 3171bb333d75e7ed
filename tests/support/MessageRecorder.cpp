/*
 * Holds the recorded boxes in one static list, so repeating install() keeps earlier entries until
 * clear() empties it.
 */
#include "support/MessageRecorder.h"

namespace MessageRecorder {
namespace {
QList<MessageBox::Shown>& boxes() {
    static QList<MessageBox::Shown> b;
    return b;
}
} // namespace

void install() {
    MessageBox::setHook([](const MessageBox::Shown& s) { boxes().append(s); });
}

const QList<MessageBox::Shown>& shown() {
    return boxes();
}

void clear() {
    boxes().clear();
}

} // namespace MessageRecorder
