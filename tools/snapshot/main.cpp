// moth-snapshot: renders the program's windows offscreen to PNG files, so that
// anyone can look at them without a display (README's screenshot comes from it).
//
//   moth-snapshot OUTDIR [--expand-digital] [MODEL ...]
//
// Writes OUTDIR/MOTH.png, and for each model the evaluation window it opens
// (OUTDIR/SAR_MOTH-<model>.png or SD_MOTH-<model>.png).
// --expand-digital also writes each SAR window (of the models named after it)
// with its digital group expanded (OUTDIR/SAR_MOTH-<model>-digital.png).
#include "app/ProgramWiring.h"
#include "platform/MessageBox.h"
#include "sar/SarWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Catalogue.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {
bool save(QWidget& w, const QString& path) {
    w.show();
    QApplication::processEvents();
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: moth-snapshot OUTDIR [--expand-digital] [MODEL ...]\n");
        return 2;
    }
    ProgramWiring::install(app);
    MessageBox::setHook([](const MessageBox::Shown&) {});
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    bool ok = save(Windows::MOTH(), out + "/MOTH.png");
    bool expandDigital = false;
    for (int i = 2; i < argc; ++i) {
        const std::string model = argv[i];
        if (model == "--expand-digital") {
            expandDigital = true;
            continue;
        }
        const Catalogue::ModelEntry* e = Catalogue::lookup(model);
        if (!e) {
            std::fprintf(stderr, "no such model: %s\n", argv[i]);
            ok = false;
            continue;
        }
        // Each model gets a fresh set of windows, as a new program run would.
        Windows::destroyAll();
        Catalogue::setCurrentModel(model);
        const bool sar = e->window == Catalogue::EvaluationWindow::SAR_MOTH;
        QWidget& w = Windows::get(sar ? Windows::Id::SAR_MOTH : Windows::Id::SD_MOTH);
        ok = save(w, out + (sar ? "/SAR_MOTH-" : "/SD_MOTH-") + QString::fromStdString(model) +
                         ".png") &&
             ok;
        if (sar && expandDigital) {
            static_cast<SarWindow&>(w).DigitalFrame_Click();
            ok = save(w, out + "/SAR_MOTH-" + QString::fromStdString(model) + "-digital.png") && ok;
        }
    }
    return ok ? 0 : 1;
}
