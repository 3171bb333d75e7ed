#include "platform/Design.h"

#include "platform/Twips.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// Watches a window made by clientArea: fits it to its screen whenever it is shown.
class ScreenFit : public QObject {
public:
    ScreenFit(QMainWindow* window, QWidget* client, QSize designSize)
        : QObject(window), window_(window), client_(client), designSize_(designSize) {
        setObjectName("screenFit");
        window->installEventFilter(this);
    }

    QWidget* client() const { return client_; }
    QSize designSize() const { return designSize_; }

    void fit(const QRect& available);
    void fitToOwnScreen() {
        if (const QScreen* screen = window_->screen())
            fit(screen->availableGeometry());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show)
            fitToOwnScreen();
        else if (scroll_ && (watched == scroll_ || watched == client_) &&
                 event->type() == QEvent::Resize)
            updateBars();
        return false;
    }

private:
    // Each bar shows exactly when the client area is wider (taller) than the room the other bar
    // leaves. Left to decide for itself, the scroll area kept a horizontal bar beside a vertical
    // one on a window just wide enough for both the client area and the vertical bar.
    void updateBars() {
        const int bar = window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QSize area = scroll_->size();
        const QSize client = client_->size();
        bool down = area.height() < client.height();
        const bool across = area.width() < client.width() + (down ? bar : 0);
        down = down || (across && area.height() < client.height() + bar);
        scroll_->setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        scroll_->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAlwaysOff);
    }

    QMainWindow* window_;
    QPointer<QWidget> client_;
    QSize designSize_;
    QScrollArea* scroll_ = nullptr;
};

void ScreenFit::fit(const QRect& available) {
    if (!client_)
        return;
    const int menuHeight = window_->menuWidget() ? window_->menuWidget()->sizeHint().height() : 0;
    // The title bar and borders the window system adds; known once the window has been shown.
    QSize frame = window_->frameGeometry().size() - window_->geometry().size();
    // Before the window system has framed the window (its first showing on X11) the frame reads
    // as none: count a title bar, so the window does not end under the bottom edge.
    if (frame.isNull())
        frame = QSize(0, window_->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize room = available.size() - frame;
    const QSize needed(client_->width(), client_->height() + menuHeight);
    const bool fits = needed.width() <= room.width() && needed.height() <= room.height();
    if (fits && !scroll_)
        return;

    if (!scroll_) {
        window_->takeCentralWidget();
        scroll_ = new QScrollArea(window_);
        scroll_->setObjectName("clientScroll");
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(false);
        scroll_->setBackgroundRole(QPalette::Window);
        scroll_->setWidget(client_);
        window_->setCentralWidget(scroll_);
        scroll_->installEventFilter(this);
        client_->installEventFilter(this);
        // The layout still holds the fixed client's size as the window's minimum: let it take
        // the scroll area's before resizing.
        if (window_->layout())
            window_->layout()->activate();
    }
    // A bar along one edge takes room from the other direction: add it where it still fits.
    const int bar = window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize size = needed;
    if (size.height() > room.height())
        size.rwidth() += bar;
    if (size.width() > room.width())
        size.rheight() += bar;
    size = size.boundedTo(room);
    window_->resize(size);
    updateBars();

    // Keep the whole window, frame and all, on the free area.
    QRect placed = window_->frameGeometry();
    placed.setSize(size + frame);
    if (!available.contains(placed)) {
        const int x =
            std::clamp(placed.x(), available.left(),
                       std::max(available.left(), available.right() + 1 - placed.width()));
        const int y =
            std::clamp(placed.y(), available.top(),
                       std::max(available.top(), available.bottom() + 1 - placed.height()));
        window_->move(x, y);
    }
}

ScreenFit* screenFitOf(QMainWindow* window) {
    return window ? window->findChild<ScreenFit*>("screenFit", Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace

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
    new ScreenFit(window, client, client->size());
    return client;
}

void fitToScreen(QMainWindow* window, const QRect& available) {
    if (ScreenFit* fit = screenFitOf(window))
        fit->fit(available);
}

void holdInClientArea(QWidget* control) {
    auto* window = qobject_cast<QMainWindow*>(control->window());
    ScreenFit* fit = screenFitOf(window);
    if (!fit || !fit->client())
        return;
    QWidget* client = fit->client();
    QSize size = fit->designSize();
    for (const QWidget* c : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (c->isVisibleTo(client) || c == control)
            size = size.expandedTo(QSize(c->geometry().right() + 1, c->geometry().bottom() + 1));
    }
    if (size == client->size())
        return;
    client->setFixedSize(size);
    if (window->centralWidget() == client && window->isVisible())
        window->adjustSize();
    if (window->isVisible())
        fit->fitToOwnScreen();
}

} // namespace Design
