#pragma once

#include "platform/SerialDevices.h"

#include <QString>
#include <QStringList>

/// What text typed into the main window's port box names.
struct TypedPort {
    enum class Kind {
        None,   // no port: "Select COM Port ", or text that names none
        Item,   // an item of the list (COM 1 to COM 3, a listed device)
        Device, // a device the system lists, or the path of a device that is there
    };
    Kind kind = Kind::None;
    int item = -1;  // Kind::Item: its index in the list
    QString device; // Kind::Device: the path to open, as typed or as the system lists it
};

/// Reads typed text as the port it names. `items` are the texts of the list from index 0
/// (item 0 names no port); `devices` the serial devices the system lists now. An item's text
/// matches without regard to case or blanks ("com1" is "COM 1"); a device matches by its path,
/// its name (ttyUSB0, COM7) or its list text; otherwise an absolute path names a device when a
/// character device is there (through links too). Blanks around the text are ignored.
TypedPort typedPort(const QString& text, const QStringList& items,
                    const QList<SerialDevice>& devices);
