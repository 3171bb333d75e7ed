#include "shell/Logo.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

struct MothShape {
    QPainterPath upperWings, lowerWings;
    QRectF body;
};

// Two pairs of wings over a noisy trace: a moth resting on a signal.
MothShape mothShape() {
    const QPointF body(46, 36);
    MothShape m;
    m.upperWings.moveTo(body);
    m.upperWings.cubicTo(30, 2, 4, 8, 8, 30);
    m.upperWings.cubicTo(12, 40, 30, 40, body.x(), body.y());
    m.upperWings.moveTo(body);
    m.upperWings.cubicTo(62, 2, 88, 8, 84, 30);
    m.upperWings.cubicTo(80, 40, 62, 40, body.x(), body.y());
    m.lowerWings.moveTo(body);
    m.lowerWings.cubicTo(30, 44, 16, 66, 30, 64);
    m.lowerWings.cubicTo(40, 62, 44, 50, body.x(), body.y());
    m.lowerWings.moveTo(body);
    m.lowerWings.cubicTo(62, 44, 76, 66, 62, 64);
    m.lowerWings.cubicTo(52, 62, 48, 50, body.x(), body.y());
    m.body = QRectF(43, 20, 6, 34);
    return m;
}

} // namespace

void paintMoth(QPainter& p) {
    const MothShape m = mothShape();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 160));
    p.drawPath(m.upperWings);
    p.setBrush(QColor(0, 0, 255));
    p.drawPath(m.lowerWings);
    p.setBrush(QColor(0, 0, 64));
    p.drawEllipse(m.body);
    p.restore();
}

QRectF mothBounds() {
    const MothShape m = mothShape();
    return m.upperWings.boundingRect().united(m.lowerWings.boundingRect()).united(m.body);
}

QPixmap mothLogo() {
    QImage img(188, 72, QImage::Format_RGB32);
    img.fill(QColor(192, 192, 192));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    paintMoth(p);

    p.setPen(QPen(QColor(255, 0, 0), 1.5));
    QPainterPath trace;
    trace.moveTo(96, 36);
    for (int x = 96; x <= 182; ++x) {
        const double noise = std::sin(x * 1.7) * 2.0 + std::sin(x * 0.61) * 3.0;
        trace.lineTo(x, 36 + noise);
    }
    p.drawPath(trace);

    QFont f("Arial");
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(QColor(0, 0, 192));
    p.drawText(QRectF(96, 46, 90, 24), Qt::AlignCenter, "MOTH");
    p.end();
    return QPixmap::fromImage(img.convertToFormat(QImage::Format_Indexed8));
}
