// Any bytes as the identification reply as the download reads it: the reply
// is cut to the device identification (Reset_Module) and read by
// identifyChip, which finds the model in the catalogue and makes the texts the
// main window shows. The texts show the reply's printable ASCII characters as
// they are and every other byte as \xNN, and a model is only ever found by its
// exact name.
#include "FuzzCheck.h"

#include "link/core/BootPackets.h"
#include "link/core/BootSteps.h"
#include "link/core/ChipIdentity.h"
#include "shell/core/Catalogue.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    // What ResetDevice keeps of the reply.
    const std::string deviceId = reply.substr(0, BootPackets::kDeviceIdLength);
    const ChipIdentity chip = identifyChip(deviceId);
    const auto& r = chip.reply;

    // Reading the whole reply gives the same: nothing past character 14 counts.
    const ChipIdentity whole = identifyChip(reply);
    FUZZ_REQUIRE(whole.reply.deviceId == r.deviceId && whole.entry == chip.entry &&
                 whole.versionText == chip.versionText);

    FUZZ_REQUIRE(r.deviceId == deviceId);
    FUZZ_REQUIRE(r.modelCode == deviceId.substr(std::min<std::size_t>(5, deviceId.size()), 2));
    FUZZ_REQUIRE(r.catalogueName == "RKT70" + r.modelCode);
    FUZZ_REQUIRE(r.catalogueName == Catalogue::nameFromReply(deviceId.substr(0, 7)));
    const std::string v12 = deviceId.size() >= 12 ? deviceId.substr(11, 1) : "";
    const std::string v13 = deviceId.size() >= 13 ? deviceId.substr(12, 1) : "";
    FUZZ_REQUIRE(r.version == v12 + "." + v13);

    if (chip.entry) {
        FUZZ_REQUIRE(chip.entry->name == r.catalogueName && chip.entry->code == r.modelCode);
        FUZZ_REQUIRE(chip.unknownModelText.empty());
    } else {
        bool listed = false;
        for (const auto& e : Catalogue::entries())
            listed = listed || e.name == r.catalogueName;
        FUZZ_REQUIRE(!listed);
        FUZZ_REQUIRE(chip.unknownModelText.find("\"" + BootSteps::printableText(r.modelCode) +
                                                "\"") != std::string::npos);
    }

    // The texts as the window shows them: printable ASCII only, so they come
    // through Latin-1 unchanged.
    FUZZ_REQUIRE(chip.versionText == BootSteps::printableText(r.catalogueName) + " version " +
                                         BootSteps::printableText(r.version));
    for (const std::string& text : {chip.versionText, chip.unknownModelText}) {
        for (const char c : text)
            FUZZ_REQUIRE(c >= 0x20 && c <= 0x7E);
        const QString shown = QString::fromLatin1(text);
        FUZZ_REQUIRE(shown.toLatin1().toStdString() == text);
    }
    return 0;
}
