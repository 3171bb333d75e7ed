// moth-mkicon: paints the moth of the program's logo, centred on a
// transparent square, as the desktop icon: one scalable SVG and one PNG for
// each size given, every one drawn from the logo's own shapes (no scaling of
// pixels, so the 16-pixel icon is as sharp as the 256-pixel one).
//
//   moth-mkicon OUTDIR SIZE...      writes OUTDIR/moth.svg, OUTDIR/moth-SIZE.png
#include "shell/Logo.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The moth fills this much of the square's side; the rest is margin, as the
// icons of a desktop theme keep one.
constexpr double kFill = 0.92;

void paintIcon(QPainter& p, double side) {
    const QRectF moth = mothBounds();
    const double scale = side * kFill / std::max(moth.width(), moth.height());
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(side / 2, side / 2);
    p.scale(scale, scale);
    p.translate(-moth.center());
    paintMoth(p);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: moth-mkicon OUTDIR SIZE...\n");
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 8 || size > 1024) {
            std::fprintf(stderr, "moth-mkicon: %s is no icon size (8 to 1024 pixels)\n", argv[i]);
            return 2;
        }
        sizes.push_back(int(size));
    }
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "moth-mkicon: cannot make %s\n", argv[1]);
        return 1;
    }

    // The scalable icon: a 256-unit square, as hicolor's scalable icons are drawn.
    constexpr int kSvgSide = 256;
    const QString svgFile = out.filePath(QStringLiteral("moth.svg"));
    QSvgGenerator svg;
    svg.setFileName(svgFile);
    svg.setSize(QSize(kSvgSide, kSvgSide));
    svg.setViewBox(QRect(0, 0, kSvgSide, kSvgSide));
    svg.setTitle(QStringLiteral("MOTH"));
    svg.setDescription(QStringLiteral("The moth of the MOTH logo"));
    {
        QPainter p;
        if (!p.begin(&svg)) {
            std::fprintf(stderr, "moth-mkicon: cannot write %s\n", qPrintable(svgFile));
            return 1;
        }
        paintIcon(p, kSvgSide);
    }

    for (int size : sizes) {
        QImage icon(size, size, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        {
            QPainter p(&icon);
            paintIcon(p, size);
        }
        const QString file = out.filePath(QStringLiteral("moth-%1.png").arg(size));
        if (!icon.save(file)) {
            std::fprintf(stderr, "moth-mkicon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
