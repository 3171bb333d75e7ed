#pragma once

#include "run/core/RunRecord.h"
#include "shell/Windows.h"

#include <QString>

#include <functional>
#include <string>

class QMainWindow;
class QLayout;
class QMenu;
class QWidget;
class LinearityWindow;
class RunComparisonWindow;
class RunReportWindow;
class SerialLine;

/// What the user can do with a finished run from the evaluation and analysis windows: save it
/// as a run file, open one, show its report, and take pictures of the charts. Each window's
/// additions are menu items (the evaluation windows' File menu, the analysis windows' context
/// menu) and their shortcuts; the run acted on is the one the family's analysis window shows.
namespace RunActions {

/// The analysis window of a family: SAR_MOTH_Analysis or SD_MOTH_Analysis.
Windows::Id analysisOf(RunFamily family);

/// Gives a report window its menu bar with a File menu holding "Save Report..."
/// (saveReportAsked with `write`); returns the File menu for the window's further items.
QMenu* addReportFileMenu(QWidget& window, QLayout& layout,
                         std::function<QString(const QString&)> write,
                         std::function<QString()> proposedName = {});

/// "Save Report...": asks for a .pdf or .html name, proposing `proposedName` (".pdf" added to a
/// name without a suffix), and writes the document with `write`; what went wrong is told in a
/// message box.
void saveReportAsked(QWidget& parent, const std::function<QString(const QString&)>& write,
                     const QString& proposedName = {});

/// "Compare Runs...": asks for two to eight run files and shows them side by side in the
/// comparison window kept beside `parent`. A file that cannot be read, a count outside two to
/// eight, or runs of different families or models are refused with a message saying why.
RunComparisonWindow* compareRuns(QWidget* parent);

/// The name the save dialogs propose for a run, without a suffix: the model and the local date
/// and time of the run's end, "RKT70C2-2026-12-18-214530" (the moment now for a date and time
/// that does not read).
QString runFileStem(const std::string& model, const std::string& dateTime);

/// "Save Run As...": asks for a file name, proposing the run's stem with ".csv", and writes the
/// run the analysis window shows; a run file only when the user picked a name. A brief note
/// over the parent's window then says where the file went. Without a run, or on a failed
/// write, a message.
void saveRun(QWidget* parent, Windows::Id analysisId);

/// "Open Run...": asks for a run file and reads it; on success shows the analysis window of the
/// file's family and gives it the run (its caption names the file), otherwise a message naming
/// the faulty line and nothing else happens. While a run is going on it asks for no file and
/// says so (kOpenDuringRunMessage): a run is an exchange on `line`'s session driver.
void openRun(QWidget* parent, SerialLine& line);

inline constexpr char kOpenDuringRunMessage[] =
    "A run is going on. Open the run file once it has ended.";

/// "Run Report...": shows the report of the run the analysis window shows (a message without
/// one). Returns the report window, or null.
RunReportWindow* showReport(Windows::Id analysisId);

/// The report window of an analysis window, null before its first report.
RunReportWindow* reportWindow(Windows::Id analysisId);

/// Adds "Open Run..." (Ctrl+O), "Save Run As..." (Ctrl+S) and "Run Report..." (Ctrl+R) to the
/// evaluation window's File menu, before Exit, and picture menus to its strip charts.
void installEvaluationMenus(QMainWindow& window, Windows::Id analysisId, SerialLine& line);

/// "Linearity...": shows the linearity window, started again from the run the SAR analysis window
/// shows. Returns the window.
LinearityWindow* showLinearity();

/// Gives the analysis window a context menu (right click) with "Run Report...", "Save Run
/// As...", "Open Run...", for the SAR analysis window "Linearity...", and the pictures of the
/// whole window, the same shortcuts, and picture menus to its histograms and replays.
void installAnalysisMenus(QMainWindow& window, Windows::Id analysisId, SerialLine& line);

} // namespace RunActions
