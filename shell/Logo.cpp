/*
 * Draws the program's logo in code. The wings and body are described once in fixed coordinates,
 * and both the painting and the bounds take them from mothShape, so a changed point moves the two
 * together. mothLogo adds the trace and caption on a grey image, which it reduces to a palette.
 */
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

// Two pairs of wings over a noisy trace: a moth resting on a signal. Each
// pair is a left wing from the body out and back, and its mirror image about
// the body's axis at x = 46.
constexpr QPointF kBody(46, 36);

QPainterPath wingPair(QPointF out1, QPointF out2, QPointF tip, QPointF back1, QPointF back2) {
    QPainterPath pair;
    // Side 1 keeps the points as given and side -1 reflects them: a tip at x = 8 becomes 46 + 38 =
    // 84.
    for (const double side : {1.0, -1.0}) {
        const auto at = [side](QPointF p) {
            return QPointF(kBody.x() + side * (p.x() - kBody.x()), p.y());
        };
        pair.moveTo(kBody);
        pair.cubicTo(at(out1), at(out2), at(tip));
        pair.cubicTo(at(back1), at(back2), kBody);
    }
    return pair;
}

MothShape mothShape() {
    MothShape m;
    m.upperWings = wingPair({30, 2}, {4, 8}, {8, 30}, {12, 40}, {30, 40});
    m.lowerWings = wingPair({30, 44}, {16, 66}, {30, 64}, {40, 62}, {44, 50});
    m.body = QRectF(43, 20, 6, 34);
    return m;
}

} // namespace

void paintMoth(QPainter& p) {
    const MothShape m = mothShape();
    // Without the restore at the end, the last brush would also fill the trace that mothLogo draws
    // next.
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
        // The two sines add up to at most 5 pixels, so the path stays between y = 31 and 41, above
        // the caption's box at 46.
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
