#include "platform/Design.h"

#include <QLocale>

#include "platform/BarChart.h"
#include "platform/ComboBox.h"
#include "platform/DisplayField.h"
#include "platform/Frame.h"
#include "platform/ScaleLabel.h"
#include "platform/StripChart.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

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

// The title bar and borders the window system adds; known once the window has been shown.
// Before the window system has framed the window (its first showing on X11) the frame reads as
// none: count a title bar, so the window does not end under the bottom edge.
QSize frameOf(const QWidget* window) {
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    return frame.isNull() ? QSize(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight))
                          : frame;
}

// Moves the window, frame and all, onto the free area where it lies partly past an edge; a
// window larger than the area keeps its top left corner in it.
void keepInside(QWidget* window, const QRect& available, const QSize& frame) {
    QRect placed = window->frameGeometry();
    placed.setSize(window->size() + frame);
    if (available.contains(placed))
        return;
    const int x = std::clamp(placed.x(), available.left(),
                             std::max(available.left(), available.right() + 1 - placed.width()));
    const int y = std::clamp(placed.y(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - placed.height()));
    window->move(x, y);
}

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
    const QSize frame = frameOf(window_);
    const QSize room = available.size() - frame;
    const QSize needed(client_->width(), client_->height() + menuHeight);
    const bool fits = needed.width() <= room.width() && needed.height() <= room.height();
    if (fits && !scroll_) {
        // A window that fits still opens wholly on the screen (one placed on a larger screen
        // before, or by the window system past the edge).
        keepInside(window_, available, frame);
        return;
    }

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

    keepInside(window_, available, frame);
}

QWidget* makeControl(const Design::Row& r, QWidget* parent, const Design::Table::Maker& other) {
    using Kind = Design::Row::Kind;
    switch (r.kind) {
    case Kind::Frame: {
        auto* f = new Frame(r.text, parent);
        if (r.colour)
            f->setCaptionColour(*r.colour);
        return f;
    }
    case Kind::GroupBox:
        return new QGroupBox(r.text, parent);
    case Kind::Label:
    case Kind::Picture: {
        auto* l = new QLabel(r.text, parent);
        l->setAlignment(r.align);
        return l;
    }
    case Kind::ScaleLabel: {
        auto* l = new ScaleLabel(r.text, parent);
        l->setAlignment(r.align);
        return l;
    }
    case Kind::CheckBox: {
        auto* b = new QCheckBox(r.text, parent);
        b->setChecked(r.checked);
        return b;
    }
    case Kind::List:
    case Kind::EditList: {
        auto* box = new ComboBox(r.kind == Kind::EditList, parent);
        box->addItems(r.items);
        return box;
    }
    case Kind::Text:
    case Kind::Display:
    case Kind::ReadOnly: {
        // A result can be wider than its field (a sampling frequency of 15 significant digits
        // in a field for 7): it shows its leading digits and an ellipsis.
        auto* e = r.kind == Kind::Display ? new DisplayField(r.text, parent)
                                          : new QLineEdit(r.text, parent);
        e->setEnabled(r.kind != Kind::Display);
        e->setReadOnly(r.kind == Kind::ReadOnly);
        if (r.maxLength > 0)
            e->setMaxLength(r.maxLength);
        return e;
    }
    case Kind::Result: {
        // Results: selectable and copyable, not for typing into.
        auto* field = new QLineEdit(parent);
        field->setReadOnly(true);
        field->setAlignment(r.align);
        QPalette p = field->palette();
        p.setColor(QPalette::Base, Qt::white);
        field->setPalette(p);
        return field;
    }
    case Kind::Button:
        return new QPushButton(r.text, parent);
    case Kind::StripChart: {
        auto* chart = new StripChart(parent);
        chart->setAccessibleName(r.text);
        return chart;
    }
    case Kind::BarChart: {
        auto* chart = new BarChart(parent);
        chart->setTitle(r.text);
        chart->setAccessibleName(r.text);
        return chart;
    }
    case Kind::ProgressBar:
        return new QProgressBar(parent);
    case Kind::Other:
        if (other)
            return other(r, parent);
        break;
    }
    qFatal("the design has no maker for the control %s", r.name);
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

void keepOnScreen(QWidget* window, const QRect& available) {
    const QSize frame = frameOf(window);
    const QSize room = (available.size() - frame).expandedTo(QSize(1, 1));
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    keepInside(window, available, frame);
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

namespace Design {

Table::Table(QWidget* client, std::span<const Row> rows, const Maker& other) {
    for (const Row& r : rows) {
        QWidget* parent = r.parent && *r.parent ? find(r.parent) : client;
        if (!parent)
            qFatal("%s: the group %s comes later in the design", r.name, r.parent);
        QWidget* w = makeControl(r, parent, other);
        place(w, r.name, r.left, r.top, r.width, r.height);
        if (r.font)
            w->setFont(*r.font);
        if (r.colour && r.kind != Row::Kind::Frame)
            setTextColour(w, *r.colour);
        if (r.background)
            setBackground(w, *r.background);
        if (r.accessibleName) {
            // A screen reader reads the widget that takes the focus: a list box hands it to
            // the toolkit's box it holds, which takes the name too.
            const QString name = QString::fromUtf8(r.accessibleName);
            w->setAccessibleName(name);
            if (QWidget* proxy = w->focusProxy())
                proxy->setAccessibleName(name);
        }
        if (r.disabled)
            w->setEnabled(false);
        if (r.hidden)
            w->hide();
        made_.insert(w->objectName(), w);
    }
    // A label names its control for screen readers (which read the label as
    // the control's name) and hands it the focus.
    for (const Row& r : rows) {
        if ((r.kind != Row::Kind::Label && r.kind != Row::Kind::ScaleLabel) || !r.buddy)
            continue;
        QWidget* control = find(r.buddy);
        if (!control)
            qFatal("the label %s names %s, which the design does not hold", r.name, r.buddy);
        static_cast<QLabel*>(find(r.name))->setBuddy(control);
        labelsOf_.insert(QString::fromLatin1(r.buddy), find(r.name));
    }
}

QWidget* Table::find(const char* name) const {
    return made_.value(QString::fromLatin1(name));
}

QList<QWidget*> Table::labelsOf(const char* name) const {
    return labelsOf_.values(QString::fromLatin1(name));
}

char decimalPoint() {
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point.at(0).unicode() < 0x80 ? char(point.at(0).unicode()) : '.';
}

} // namespace Design
