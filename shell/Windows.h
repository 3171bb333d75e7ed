#pragma once

#include <functional>

class AnalysisWindow;
class MainWindow;
class QWidget;

/// The program's five windows, each one object for the whole run, reached
/// through one program-wide reference that creates it on first use. They come
/// from factories that the program's start-up registers (the main window's
/// hands it the serial line), so that no window folder needs to know the others.
namespace Windows {

enum class Id { SAR_MOTH, SD_MOTH, SAR_MOTH_Analysis, SD_MOTH_Analysis };

using Factory = std::function<QWidget*()>;
void setFactory(Id id, Factory factory);

void setMainFactory(std::function<MainWindow*()> factory);
MainWindow& MOTH();
/// Creates the window (running its load steps) if it does not exist yet.
QWidget& get(Id id);
bool exists(Id id);
/// The analysis window as its acquisition sees it.
AnalysisWindow& analysis(Id id);

/// Shows the window modeless, creating it first if needed.
void show(Id id);

/// Destroys every window (tests start each case as a new program run).
void destroyAll();

} // namespace Windows
