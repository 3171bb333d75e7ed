#pragma once

#include "platform/SerialControl.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"

#include <QtGlobal>

/// COM1 leading nowhere while it lives, whatever the machine has: the sigma-delta window sends
/// its clock divider when it opens, and that ends in a warning box, which the recorder takes.
/// Made after the program fixture's set-up, which makes the main window anew.
class ComOneNowhere {
public:
    ComOneNowhere() {
        qputenv("MOTH_COM1", "/nonexistent/moth-com1");
        Windows::MOTH().MSComm1().setCommPort(1);
    }
    ~ComOneNowhere() { qunsetenv("MOTH_COM1"); }
    ComOneNowhere(const ComOneNowhere&) = delete;
    ComOneNowhere& operator=(const ComOneNowhere&) = delete;
};
