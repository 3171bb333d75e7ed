#include "evaluation/core/ScaleLabels.h"

#include "base/core/NumberText.h"

ScaleLabelTexts scaleLabelTexts(double scaleMax, double scaleMin) {
    ScaleLabelTexts t;
    t.max = hexText(roundHalfEvenToInteger(scaleMax));
    t.min = hexText(roundHalfEvenToInteger(scaleMin));
    t.mid = hexText(roundHalfEvenToInteger((scaleMin + scaleMax) / 2.0));
    return t;
}
