#pragma once

#include <QMainWindow>

/// Stands in for an evaluation window that this build does not have yet: it
/// carries the window's caption and, like the real one, ends the program when
/// it is closed.
class PlaceholderEvaluationWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PlaceholderEvaluationWindow(const char* objectName);

protected:
    void closeEvent(QCloseEvent* event) override;
};
