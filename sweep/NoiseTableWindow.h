#pragma once

#include "analysis/core/NoiseTable.h"
#include "cli/core/SweepPlan.h"
#include "shell/Windows.h"

#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QTableWidget;
class QTimer;
class SerialLine;

/// "MOTH - Noise Table": a sweep made in an evaluation window. The user picks one or two of the
/// settings moth-cli's --set takes and their values; for every combination (the first setting
/// varying slowest) the window's controls are set as the user would set them and Run is
/// clicked, with the window's live charts; each run, once its analysis is shown, is a row of
/// the noise table of moth-cli sweep. The table is shown as a datasheet prints it (rows the
/// first setting, columns the second) and run by run, and saved as CSV or as a web page.
class NoiseTableWindow : public QWidget {
    Q_OBJECT
public:
    /// The runs are exchanges on `line`'s session driver.
    NoiseTableWindow(QMainWindow& evaluation, Windows::Id analysisId, SerialLine& line);

    /// Adds "Noise Table..." to the evaluation window's File menu, before Exit.
    static void installMenu(QMainWindow& evaluation, Windows::Id analysisId, SerialLine& line);

    /// Sets the settings and values as the user types them ("SF", "0D,1A,34"); an empty second
    /// name varies one setting only.
    void choose(const QString& first, const QString& firstValues, const QString& second = {},
                const QString& secondValues = {});
    /// "Run Sweep": checks the sweep as moth-cli does and starts its first run. False, with a
    /// message, when it is refused.
    bool startSweep();
    /// "Stop After This Run".
    void stopAfterRun();
    bool sweeping() const;

    const NoiseTable& table() const { return table_; }
    /// The datasheet as shown, cells by row.
    std::vector<std::vector<std::string>> shownSheet() const;

    /// Sets the control of the window named `name` (case aside) to `value` as the user would:
    /// a fixed list's item by its text or position, an editable list or a field typed into and
    /// left (so the window corrects the text as moth-cli's --set does), a check box clicked.
    /// Returns what is wrong, or an empty text.
    static QString applySetting(QWidget& window, const QString& name, const QString& value);

private:
    void step();
    void startRun();
    void finishSweep(const QString& status);
    void showTable();
    void saveTable();
    /// "Save Document...": the table as a PDF or HTML document, as the run report saves one.
    void saveDocument();
    /// Adds the run just ended as the next row; with a folder for the run files, writes its run
    /// file and the table's files there first. Returns what went wrong, or an empty text.
    QString keepRun(const RunRecord& run);

    QMainWindow& evaluation_;
    Windows::Id analysisId_;
    SerialLine& line_;
    QComboBox* firstName_;
    QLineEdit* firstValues_;
    QComboBox* secondName_;
    QLineEdit* secondValues_;
    QComboBox* figure_;
    QPushButton* run_;
    QPushButton* stop_;
    QPushButton* save_;
    QPushButton* saveDocument_;
    QLineEdit* folder_;
    QLabel* status_;
    QTableWidget* sheet_;
    QTableWidget* runs_;
    QTimer* poll_;

    NoiseTable table_;
    /// Where the sweep under way writes its files; empty for none.
    QString runFolder_;
    SweepPlan plan_;
    std::size_t next_ = 0;
    bool stopAfter_ = false;
    // The run under way: clicked, then seen going on, then over.
    bool runSeen_ = false;
    int waitedMs_ = 0;
    // Then the analysis window showing it: the run it showed at the click, and the time since
    // the run ended.
    std::optional<RunRecord> before_;
    int endedMs_ = 0;
};
