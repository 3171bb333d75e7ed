#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

/// What tells the board simulator from a real chip: the tag in the firmware
/// images made for the simulator, and the mark in the simulator's
/// identification reply. A tagged image carries no working firmware, only
/// filler that the simulator recognises; written into a real chip it would
/// leave the chip without firmware, so it is written only to a board that
/// marks itself as the simulator.
namespace SimulatorMarks {

/// The tags, ASCII at code address 0040 of each simulator image (SAR, groups D
/// and E, F-family).
inline constexpr std::string_view kImageTags[] = {"MOTH SAR FIRMWARE", "MOTH SD FIRMWARE",
                                                  "MOTH FXX FIRMWARE"};

/// The tag found anywhere in a code image; empty when it has none.
std::string_view tagIn(const std::vector<std::uint8_t>& code);

/// The mark at characters 15-23 (counting from 1) of the simulator's 25-byte
/// identification reply, where a chip's reply has characters the program does
/// not read. The program's own name: no chip sends it.
inline constexpr std::string_view kReplyMark = "[MOTHSIM]";
inline constexpr std::size_t kReplyMarkPosition = 15;

/// Whether an identification reply carries the mark.
bool isSimulatorReply(std::string_view reply);

} // namespace SimulatorMarks
