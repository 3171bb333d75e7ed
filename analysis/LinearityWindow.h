#pragma once

#include "analysis/core/Linearity.h"
#include "run/core/RunRecord.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class CodeFigurePlot;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

/// "MOTH - Linearity": the code-density DNL and INL of SAR runs taken together, the run the SAR
/// analysis window shows and run files the user adds, for a ramp or a sine input: the worst
/// values, the missing codes and plots of the DNL and the end-point INL per code. Worked out
/// again on every change of the runs or of the input.
class LinearityWindow : public QWidget {
    Q_OBJECT
public:
    explicit LinearityWindow(QWidget* parent = nullptr);

    /// Starts again with the shown run (none: with no run) as the first of the runs.
    void start(const RunRecord* shownRun);
    /// Adds the run file at the path; a file that cannot be read or is no SAR run is refused
    /// with a message and nothing changes.
    void addFile(const QString& path);
    void setInput(LinearityInput input);

    /// The linearity of the runs, none while they span too few codes.
    const std::optional<Linearity>& linearity() const { return linearity_; }
    /// The figures as the window shows them.
    QString figuresText() const;
    int runCount() const { return int(runs_.size()); }

private:
    void update();
    void askForFile();

    struct Named {
        QString name;
        RunRecord run;
    };
    std::vector<Named> runs_;
    std::optional<Linearity> linearity_;
    QComboBox* input_;
    QListWidget* list_;
    QPushButton* add_;
    QLabel* figures_;
    CodeFigurePlot* dnl_;
    CodeFigurePlot* inl_;
};
