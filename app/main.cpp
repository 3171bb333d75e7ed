// MOTH: start-up. Builds the object graph (which factory makes which window,
// which procedure the Download button runs) and shows the main window.
#include "app/ProgramWiring.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ProgramWiring::install(app);
    Windows::MOTH().show();
    return app.exec();
}
