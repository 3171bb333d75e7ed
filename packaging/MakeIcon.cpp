// moth-mkicon: renders the program's logo, centred on a transparent square of
// 256 by 256 pixels, into the PNG file the desktop entry names.
//
//   moth-mkicon OUT.png
#include "shell/Logo.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: moth-mkicon OUT.png\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QImage logo = mothLogo().toImage();
    constexpr int kSide = 256;
    QImage icon(kSide, kSide, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage scaled = logo.scaledToWidth(kSide - 8, Qt::SmoothTransformation);
        p.drawImage((kSide - scaled.width()) / 2, (kSide - scaled.height()) / 2, scaled);
    }
    if (!icon.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "moth-mkicon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
