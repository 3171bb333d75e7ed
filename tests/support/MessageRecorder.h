#pragma once

#include "platform/MessageBox.h"

#include <QList>

/// Collects the message boxes the program shows during a test.
namespace MessageRecorder {

void install();
/// Boxes shown since the last clear().
const QList<MessageBox::Shown>& shown();
void clear();

} // namespace MessageRecorder
