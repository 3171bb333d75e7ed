#pragma once

#include "base/core/Catalogue.h"
#include "link/core/HexFile.h"
#include "link/core/HexLines.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// The firmware a download writes, found, read once and checked before
/// anything is erased. The bootloader sessions get this value and never see
/// a file.
namespace FirmwareImage {

/// The code space of the chips' flash in bytes: every byte of a firmware
/// file must lie below it.
inline constexpr std::int16_t kCodeSpaceBytes = 8192;

/// Where the firmware comes from: the model's image in the first program
/// folder's ASM folder that has it, or one file given in its place.
struct Source {
    /// Looked through in order.
    std::vector<std::string> programFolders;
    /// When not empty, taken in place of the model's image.
    std::string file;
};

/// Where the firmware was looked for and found.
struct Location {
    /// The file's path as looked for.
    std::string path;
    /// The folders the model's image is looked for in, in order (the ASM
    /// folders, as the platform opens them); empty for a file given in place
    /// of the image.
    std::vector<std::string> folders;
    /// The image's file name in those folders, e.g. "SAR_MOTH.hex".
    std::string name;
    /// Whether the file was found in none of the folders.
    bool missing = false;
};

/// What was found, read and checked.
struct Image {
    Location where;
    /// Read, or why not.
    HexLines::ReadStatus status = HexLines::ReadStatus::Unreadable;
    /// The check's first fault (also for a file too big to read).
    std::optional<HexFile::HexFault> fault;
    /// The code memory as the file leaves it (see HexFile::HexCheck), empty
    /// unless the file passed.
    std::vector<std::uint8_t> code;
    /// The writes of each line, for the write pass; empty unless the file
    /// passed.
    HexFile::HexDownload records;

    bool readable() const { return status != HexLines::ReadStatus::Unreadable; }
    bool ok() const { return status == HexLines::ReadStatus::Read && !fault; }
};

/// The check of a file as read, against the code space of sizeLimit bytes:
/// the first fault, or the code; a file too big to read counts as "Hex File
/// too big", an unreadable one as "Invalid Hex File".
HexFile::HexCheck checkFile(const HexLines::FileText& file, std::int16_t sizeLimit);

/// Finds the model's firmware (or the file given), reads it once and checks
/// it; the write pass's records come from the same text.
Image load(const Source& source, const Catalogue::ModelEntry& entry, std::int16_t sizeLimit);

/// What the download calls once the chip has told its model.
using Loader = std::function<Image(const Catalogue::ModelEntry&)>;

/// load() bound to a source and a limit.
Loader loaderFor(Source source, std::int16_t sizeLimit = kCodeSpaceBytes);

} // namespace FirmwareImage
