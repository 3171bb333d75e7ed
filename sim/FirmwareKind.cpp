/*
 * Tells which firmware an image holds by searching all of it for a known ASCII tag, and gives each
 * kind a short name. The tag may stand at any address.
 */
#include "sim/FirmwareKind.h"

#include <algorithm>
#include <string_view>

namespace {

struct Tag {
    std::string_view text;
    FirmwareKind kind;
};

constexpr Tag kTags[] = {
    {"MOTH SAR FIRMWARE", FirmwareKind::Sar},
    {"MOTH SD FIRMWARE", FirmwareKind::SigmaDelta},
    {"MOTH FXX FIRMWARE", FirmwareKind::Fxx},
};

} // namespace

FirmwareKind findFirmwareKind(const std::vector<std::uint8_t>& image) {
    // The order of the table decides, not the position in the image: with two tags present, the
    // one listed first wins.
    for (const Tag& tag : kTags) {
        const auto found =
            std::search(image.begin(), image.end(), tag.text.begin(), tag.text.end(),
                        [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
        if (found != image.end())
            return tag.kind;
    }
    return FirmwareKind::None;
}

const char* firmwareKindName(FirmwareKind kind) {
    switch (kind) {
    case FirmwareKind::Sar:
        return "SAR";
    case FirmwareKind::SigmaDelta:
        return "SD";
    case FirmwareKind::Fxx:
        return "FXX";
    case FirmwareKind::None:
        // None leaves the switch and shares the final return.
        break;
    }
    return "none";
}
