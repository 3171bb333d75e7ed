#include "link/core/ChipIdentity.h"

#include "link/core/BootSteps.h"

ChipIdentity identifyChip(std::string_view reply) {
    ChipIdentity chip;
    chip.reply = BootPackets::parseIdentifyReply(reply);
    chip.entry = Catalogue::lookup(chip.reply.catalogueName);
    // Control and non-ASCII bytes of a garbled reply are written \xNN, so
    // that the texts show what came.
    chip.versionText = BootSteps::printableText(chip.reply.catalogueName) + " version " +
                       BootSteps::printableText(chip.reply.version);
    if (!chip.entry)
        chip.unknownModelText = "Error: The chip reports the model code \"" +
                                BootSteps::printableText(chip.reply.modelCode) +
                                "\", which MOTH has no firmware for. Nothing was erased.";
    return chip;
}
