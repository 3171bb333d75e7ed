#include "analysis/AnalysisDesign.h"

#include "platform/BarChart.h"
#include "platform/Design.h"
#include "platform/ScaleLabel.h"
#include "platform/StripChart.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <stdexcept>

const QColor AnalysisDesign::kRed(255, 0, 0);
const QColor AnalysisDesign::kBlue(0, 0, 255);

namespace {

void applyLook(QWidget* w, AnalysisDesign::Look look) {
    if (look == AnalysisDesign::Look::Plain)
        return;
    w->setFont(Design::font("Arial", 8.25, true));
    Design::setTextColour(w, look == AnalysisDesign::Look::BlueBold ? AnalysisDesign::kBlue
                                                                    : AnalysisDesign::kRed);
}

} // namespace

AnalysisDesign::AnalysisDesign(QWidget* client, std::span<const Control> controls) {
    for (const Control& c : controls) {
        QWidget* parent = c.frame ? get(c.frame) : client;
        QWidget* w = nullptr;
        switch (c.kind) {
        case Kind::Frame:
            w = new QGroupBox(c.text, parent);
            break;
        case Kind::Label: {
            auto* label =
                c.look == Look::Scale ? new ScaleLabel(c.text, parent) : new QLabel(c.text, parent);
            label->setAlignment(c.align);
            w = label;
            break;
        }
        case Kind::Field: {
            // The fields show results: selectable and copyable, not for typing into.
            auto* field = new QLineEdit(parent);
            field->setReadOnly(true);
            field->setAlignment(c.align);
            QPalette p = field->palette();
            p.setColor(QPalette::Base, Qt::white);
            field->setPalette(p);
            w = field;
            break;
        }
        case Kind::Histogram: {
            auto* chart = new BarChart(parent);
            chart->setTitle(c.text);
            chart->setAccessibleName(c.text);
            w = chart;
            break;
        }
        case Kind::Graph: {
            auto* graph = new StripChart(parent);
            graph->setAccessibleName("Replay of the samples");
            w = graph;
            break;
        }
        case Kind::Button:
            w = new QPushButton(c.text, parent);
            break;
        }
        Design::place(w, c.name, c.left, c.top, c.width, c.height);
        applyLook(w, c.look);
        made_[c.name] = w;
    }
    // Every label names its field, for the keyboard and for screen readers.
    for (const Control& c : controls) {
        if (c.buddy) {
            as<QLabel>(c.name)->setBuddy(get(c.buddy));
            get(c.buddy)->setAccessibleName(c.text);
        }
    }
}

QWidget* AnalysisDesign::get(const char* name) const {
    const auto it = made_.find(name);
    if (it == made_.end())
        throw std::logic_error(std::string("no control named ") + name + " in the design");
    return it->second;
}
