#pragma once

#include <cstdint>
#include <vector>

/// Which evaluation firmware an image holds, told by the ASCII tag the image
/// generator puts into every image.
enum class FirmwareKind { None, Sar, SigmaDelta, Fxx };

FirmwareKind findFirmwareKind(const std::vector<std::uint8_t>& image);
const char* firmwareKindName(FirmwareKind kind);
