/*
 * Keeps one registry of window factories and of the windows made from them. A factory has to be
 * registered before its window is first asked for, or the request throws; after that the same
 * object is returned until destroyAll.
 */
#include "shell/Windows.h"

#include "shell/AnalysisWindow.h"
#include "shell/MainWindow.h"

#include <QWidget>

#include <map>
#include <memory>
#include <stdexcept>

namespace Windows {
namespace {
struct Registry {
    std::map<Id, Factory> factories;
    std::map<Id, QWidget*> windows;
    std::function<MainWindow*()> mainFactory;
    MainWindow* main = nullptr;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

void setFactory(Id id, Factory factory) {
    registry().factories[id] = std::move(factory);
}

void setMainFactory(std::function<MainWindow*()> factory) {
    registry().mainFactory = std::move(factory);
}

MainWindow& MOTH() {
    Registry& r = registry();
    if (!r.main) {
        if (!r.mainFactory)
            throw std::logic_error("no factory registered for the main window");
        r.main = r.mainFactory();
    }
    return *r.main;
}

QWidget& get(Id id) {
    Registry& r = registry();
    auto it = r.windows.find(id);
    if (it != r.windows.end())
        return *it->second;
    auto f = r.factories.find(id);
    if (f == r.factories.end() || !f->second)
        throw std::logic_error("no factory registered for a window");
    QWidget* w = f->second();
    // Stored only once the factory has returned, so a factory must not ask for its own window.
    r.windows[id] = w;
    return *w;
}

bool exists(Id id) {
    return registry().windows.count(id) != 0;
}

AnalysisWindow& analysis(Id id) {
    // The cast throws std::bad_cast when the id belongs to a window that is no AnalysisWindow.
    return dynamic_cast<AnalysisWindow&>(get(id));
}

void show(Id id) {
    QWidget& w = get(id);
    w.show();
    w.raise();
    w.activateWindow();
}

// The factories stay registered, so the next request builds a new window.
void destroyAll() {
    Registry& r = registry();
    for (auto& [id, w] : r.windows)
        delete w;
    r.windows.clear();
    delete r.main;
    r.main = nullptr;
}

} // namespace Windows
