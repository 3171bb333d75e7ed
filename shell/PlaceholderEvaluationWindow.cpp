/*
 * Builds a window that only shows a notice, and turns closing it into the end of the program.
 */
#include "shell/PlaceholderEvaluationWindow.h"

#include "platform/Design.h"
#include "platform/Program.h"
#include "platform/Twips.h"
#include "shell/core/Global.h"

#include <QCloseEvent>
#include <QLabel>

PlaceholderEvaluationWindow::PlaceholderEvaluationWindow(const char* objectName) {
    setObjectName(objectName);
    // The model name is read once, here, so the caption keeps the name that was current at
    // creation.
    setWindowTitle(QString::fromStdString("MOTH - " + global::ModelName));
    auto* text = new QLabel("This evaluation window is not part of this build yet.", this);
    text->setAlignment(Qt::AlignCenter);
    setCentralWidget(text);
    Design::setBackground(this, Design::kLightGrey);
    resize(Twips::toPixels(9300), Twips::toPixels(4665));
}

void PlaceholderEvaluationWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    Program::end();
}
