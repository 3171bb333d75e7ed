#include "platform/Design.h"

#include "platform/Twips.h"

#include <QMainWindow>
#include <QPalette>
#include <QWidget>

namespace Design {

void place(QWidget* w, const char* name, int left, int top, int width, int height) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(Twips::rect(left, top, width, height));
}

QFont font(const char* family, double points, bool bold, bool italic) {
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

void setTextColour(QWidget* w, const QColor& colour) {
    // Enabled only: a disabled control shows grey text whatever its colour.
    QPalette p = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(g, role, colour);
    w->setPalette(p);
}

void setBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QWidget* clientArea(QMainWindow* window, int widthTwips, int heightTwips) {
    auto* client = new QWidget(window);
    client->setObjectName("client");
    client->setFixedSize(Twips::toPixels(widthTwips), Twips::toPixels(heightTwips));
    setBackground(window, kLightGrey);
    setBackground(client, kLightGrey);
    // The toolkit's own disabled text colour is close to the light grey.
    QPalette p = client->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, kDisabledGrey);
    client->setPalette(p);
    window->setCentralWidget(client);
    return client;
}

} // namespace Design
