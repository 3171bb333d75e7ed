#pragma once

#include "base/core/Catalogue.h"
#include "link/core/BootPackets.h"

#include <string>
#include <string_view>

/// What the download makes of the chip's identification reply as it was read:
/// the reply's fields, the catalogue entry of its model and the texts the main
/// window shows. The texts show the reply's printable ASCII characters as they
/// are and every other byte as \xNN.
struct ChipIdentity {
    BootPackets::IdentifyReply reply;
    /// nullptr when the catalogue has no model of that name.
    const Catalogue::ModelEntry* entry = nullptr;
    /// Shown beside the logo, e.g. "RKT70B1 version 3.2".
    std::string versionText;
    /// The warning for a model without firmware; empty when entry is set.
    std::string unknownModelText;
};

ChipIdentity identifyChip(std::string_view reply);
