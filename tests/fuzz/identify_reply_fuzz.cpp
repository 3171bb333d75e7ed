// Any bytes as the identification reply as the download reads it: judged
// (only printable ASCII up to a line end is an identification), cut to the
// device identification (Reset_Module) and read by identifyChip, which finds
// the model in the catalogue and makes the texts the main window shows. The
// texts show the reply's printable ASCII characters as they are and every
// other byte as \xNN, a model is only ever found by its exact name, and the
// simulator's mark only where it belongs.
#include "FuzzCheck.h"

#include "base/core/Catalogue.h"
#include "link/core/BootPackets.h"
#include "link/core/BootSteps.h"
#include "link/core/ChipIdentity.h"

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

    // Reading the whole reply gives the same: nothing past character 14 counts
    // but the simulator's mark at characters 15-23.
    const ChipIdentity whole = identifyChip(reply);
    FUZZ_REQUIRE(whole.reply.deviceId == r.deviceId && whole.entry == chip.entry &&
                 whole.versionText == chip.versionText);
    FUZZ_REQUIRE(!chip.reply.simulator);
    FUZZ_REQUIRE(whole.reply.simulator ==
                 (reply.size() >= 23 && reply.compare(14, 9, "[MOTHSIM]") == 0));

    // Of 25 bytes in time, only printable ASCII up to a trailing run of CR
    // and LF, the device identification whole, is an identification; any
    // other is refused with its bytes shown, so no name comes of it.
    if (reply.size() == 25) {
        const BootSteps::StepResult judged =
            BootSteps::judgeReply(BootSteps::Step::Identify, true, reply, 25, true, {});
        std::size_t end = reply.size();
        while (end > 0 && (reply[end - 1] == '\r' || reply[end - 1] == '\n'))
            --end;
        bool printable = end >= 14;
        for (std::size_t i = 0; i < end; ++i)
            printable = printable && reply[i] >= 0x20 && reply[i] <= 0x7E;
        FUZZ_REQUIRE(judged.ok() == printable);
        // Nothing of an identification is shown escaped: a "\\x" in its version can only be
        // the board's own two characters.
        if (judged.ok())
            FUZZ_REQUIRE(chip.versionText.find("\\x") == std::string::npos ||
                         reply.find("\\x") != std::string::npos);
        else
            FUZZ_REQUIRE(judged.cause == BootSteps::Cause::UnexpectedBytes &&
                         judged.detail == BootSteps::printableText(reply));
    }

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
