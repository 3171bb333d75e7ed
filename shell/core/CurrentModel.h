#pragma once

#include <string_view>

/// The program-wide current model, which the evaluation windows read to adapt
/// themselves (the catalogue itself lives in base/core and holds no state).
namespace Catalogue {

/// ModelName takes the name; FxxModel becomes whether it is an F-family entry.
void setCurrentModel(std::string_view name);

} // namespace Catalogue
