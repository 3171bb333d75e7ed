#pragma once

class QMainWindow;
class SerialControl;

/// Shows the serial control's note about a slow USB serial adapter on a line
/// of the window's own at its foot (the status line, made only when there is a
/// note, so that a window without one stays as designed): the note waiting
/// now, and each later one that comes while the window is shown. The note is
/// the label "adapterNote" of the window's status bar.
void showAdapterNotes(QMainWindow& window, SerialControl& port);
