#pragma once

#include "analysis/core/Linearity.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace cli {

struct LinearityOptions {
    QStringList files;
    LinearityInput input = LinearityInput::Ramp;
    bool json = false;
};

/// moth-cli analyse --linearity: the code-density linearity of the SAR runs of the files
/// together. A file that cannot be read or is no SAR run fails the whole (exit 1): the figures
/// of fewer runs than named would pass for those of all.
int runLinearity(const LinearityOptions& options);

/// The JSON of a linearity: `dnl`, `inl` and `inl_best_fit` indexed by code (null outside the
/// span), the missing codes, the extremes and the samples counted.
QJsonObject linearityJson(const Linearity& linearity, LinearityInput input);

} // namespace cli
