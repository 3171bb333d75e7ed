#include "link/core/FirmwareImage.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace FirmwareImage {

HexFile::HexCheck checkFile(const HexLines::FileText& file, std::int16_t sizeLimit) {
    switch (file.status) {
    case HexLines::ReadStatus::Read:
        return HexFile::checkHexFile(file.text, sizeLimit);
    case HexLines::ReadStatus::TooBig:
        return {HexFile::HexFault{"Hex File too big", "Warning Hex File",
                                  "The file is larger than " +
                                      std::to_string(HexLines::kMaxFileBytes >> 20) + " MB; " +
                                      std::to_string(kCodeSpaceBytes >> 10) +
                                      " KB of code take some 23 KB of HEX text."},
                {}};
    case HexLines::ReadStatus::Unreadable:
        break;
    }
    return {HexFile::HexFault{"Invalid Hex File", "Warning", "The file cannot be read."}, {}};
}

namespace {
// Where the file is: the one given, or the first folder that has the
// model's image; when none has it, the messages name the first.
Location lookUp(const Source& source, const Catalogue::ModelEntry& entry) {
    Location image;
    if (!source.file.empty()) {
        image.path = source.file;
        return image;
    }
    const std::string& file = entry.firmwareFile;
    image.name = file.substr(file.find_last_of("\\/") + 1);
    for (const std::string& folder : source.programFolders)
        image.folders.push_back(Catalogue::openablePath(folder + "\\ASM"));
    for (const std::string& folder : source.programFolders) {
        const std::string path = Catalogue::firmwarePath(folder, entry);
        std::error_code error;
        if (std::filesystem::exists(Catalogue::openablePath(path), error)) {
            image.path = path;
            return image;
        }
    }
    image.missing = true;
    image.path = source.programFolders.empty()
                     ? file
                     : Catalogue::firmwarePath(source.programFolders.front(), entry);
    return image;
}
} // namespace

Image load(const Source& source, const Catalogue::ModelEntry& entry, std::int16_t sizeLimit) {
    Image image;
    image.where = lookUp(source, entry);
    const HexLines::FileText file = HexLines::readFile(Catalogue::openablePath(image.where.path));
    image.status = file.status;
    if (!image.readable())
        return image;
    HexFile::HexCheck check = checkFile(file, sizeLimit);
    image.fault = std::move(check.fault);
    if (image.fault)
        return image;
    image.code = std::move(check.code);
    image.records = HexFile::downloadRecords(file.text);
    return image;
}

Loader loaderFor(Source source, std::int16_t sizeLimit) {
    return [source = std::move(source), sizeLimit](const Catalogue::ModelEntry& entry) {
        return load(source, entry, sizeLimit);
    };
}

} // namespace FirmwareImage
