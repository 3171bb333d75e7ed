/*
 * Turns a table of control descriptions into live widgets on a client area and hands them out by
 * name. The constructor passes each entry through rowOf to get a Design::Row, gives the whole
 * batch to Design::Table, and then stores the widgets it finds there in made_. The accessible
 * names come last because they are set through get(), which reads made_.
 */
#include "analysis/AnalysisDesign.h"

#include "platform/Design.h"

#include <QWidget>

#include <stdexcept>
#include <vector>

const QColor AnalysisDesign::kRed(255, 0, 0);
const QColor AnalysisDesign::kBlue(0, 0, 255);

QString AnalysisDesign::caption(const std::string& model, const std::string& openedFile) {
    QString c = QString::fromStdString("MOTH - " + model + " - ADC Noise Analysis");
    if (!openedFile.empty())
        c += " - " + QString::fromStdString(openedFile);
    return c;
}

namespace {

Design::Row rowOf(const AnalysisDesign::Control& c) {
    using Kind = AnalysisDesign::Kind;
    using Look = AnalysisDesign::Look;
    using RowKind = Design::Row::Kind;
    // Label is only a starting value; the switch below sets the kind for each Kind.
    Design::Row r{.kind = RowKind::Label, .name = c.name, .parent = c.frame};
    r.text = QString::fromUtf8(c.text);
    r.left = c.left;
    r.top = c.top;
    r.width = c.width;
    r.height = c.height;
    r.align = c.align;
    r.buddy = c.buddy;
    switch (c.kind) {
    case Kind::Frame:
        r.kind = RowKind::GroupBox;
        break;
    case Kind::Label:
        // Scale changes the row kind for labels alone.
        r.kind = c.look == Look::Scale ? RowKind::ScaleLabel : RowKind::Label;
        break;
    case Kind::Field:
        r.kind = RowKind::Result;
        break;
    case Kind::Histogram:
        r.kind = RowKind::BarChart;
        break;
    case Kind::Graph:
        r.kind = RowKind::StripChart;
        // Replaces whatever text the table gave for the graph.
        r.text = QStringLiteral("Replay of the samples");
        break;
    case Kind::Button:
        r.kind = RowKind::Button;
        break;
    }
    // Bold red or blue marks the figures that matter most.
    if (c.look != Look::Plain) {
        r.font = Design::font("Arial", 8.25, true);
        // RedBold and Scale both end up red, as only BlueBold is told apart here.
        r.colour = c.look == Look::BlueBold ? AnalysisDesign::kBlue : AnalysisDesign::kRed;
    }
    return r;
}

} // namespace

AnalysisDesign::AnalysisDesign(QWidget* client, std::span<const Control> controls) {
    std::vector<Design::Row> rows;
    rows.reserve(controls.size());
    for (const Control& c : controls)
        rows.push_back(rowOf(c));
    const Design::Table table(client, rows);
    // The name is the key, so two rows with one name leave a single entry.
    for (const Control& c : controls)
        made_[c.name] = table.find(c.name);
    // Every label gives the field it names its caption as accessible name.
    for (const Control& c : controls) {
        // The buddy must be a row of this same table, or get() throws out of the constructor.
        if (c.buddy)
            get(c.buddy)->setAccessibleName(c.text);
    }
}

QWidget* AnalysisDesign::get(const char* name) const {
    const auto it = made_.find(name);
    if (it == made_.end())
        throw std::logic_error(std::string("no control named ") + name + " in the design");
    return it->second;
}
