#pragma once

#include <string>

/// The device behind COM n: the path in the environment variable MOTH_COMn
/// where it is set and not empty, else the platform's n-th serial device
/// (COMn on Windows, /dev/ttyS<n-1> elsewhere). The window's port list and
/// the command line's --port map COM1 to COM3 alike.
std::string comPortDevicePath(int port);
