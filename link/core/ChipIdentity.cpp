#include "link/core/ChipIdentity.h"

ChipIdentity identifyChip(std::string_view reply) {
    ChipIdentity chip;
    chip.reply = BootPackets::parseIdentifyReply(reply);
    chip.entry = Catalogue::lookup(chip.reply.catalogueName);
    chip.versionText = chip.reply.catalogueName + " version " + chip.reply.version;
    if (!chip.entry)
        chip.unknownModelText = "Error: The chip reports the model code \"" + chip.reply.modelCode +
                                "\", which MOTH has no firmware for. Nothing was erased.";
    return chip;
}
