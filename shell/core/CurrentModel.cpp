/*
 * Sets both model globals together; an unknown name still becomes ModelName, but with FxxModel
 * false.
 */
#include "shell/core/CurrentModel.h"

#include "base/core/Catalogue.h"
#include "shell/core/Global.h"

namespace Catalogue {

void setCurrentModel(std::string_view name) {
    global::ModelName = std::string(name);
    const ModelEntry* e = lookup(name);
    global::FxxModel = e != nullptr && e->fFamily;
}

} // namespace Catalogue
