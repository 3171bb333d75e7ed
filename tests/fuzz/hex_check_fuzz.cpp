// libFuzzer target for the firmware file check and the download pass: any bytes
// as a file. Besides crashes and undefined behaviour it stops on a file that
// the check passes but whose download would send something the check did not
// look at.

#include "link/core/BootPackets.h"
#include "link/core/HexFile.h"
#include "link/core/HexLines.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = HexLines::splitLines(text);
    const auto download = HexFile::downloadRecords(lines);
    // The progress bar steps once per handled line up to lineCount - 1.
    require(download.lineCount >= 0 &&
            download.lines.size() ==
                static_cast<std::size_t>(download.lineCount > 0 ? download.lineCount - 1 : 0));

    // The file's text, as the download reads it, goes the same way as its lines.
    const auto fromText = HexFile::downloadRecords(text);
    require(fromText.lineCount == download.lineCount && fromText.lines == download.lines);

    // A small limit as well as the real 8 KB, so that the size test is reached
    // often.
    for (const std::int16_t limit : {std::int16_t{8192}, std::int16_t{64}}) {
        const bool refused = HexFile::CheckHexFile(lines, limit).has_value();
        require(HexFile::CheckHexFile(text, limit).has_value() == refused);
        if (refused)
            continue;
        require(download.lineCount >= 1 && HexFile::isEndRecord(lines[download.lineCount - 1]));
        for (std::size_t i = 0; i < download.lines.size(); ++i) {
            const auto& record = download.lines[i];
            if (!record) {
                require(HexFile::isEndRecord(lines[i]));
                continue;
            }
            // What is sent is exactly the count the check summed, inside the limit.
            require(record->data.size() == HexFile::hexByteAt(lines[i], 1));
            require(record->address + record->data.size() <= static_cast<std::size_t>(limit));
            const auto packet = BootPackets::writePacket(record->address, record->data);
            unsigned sum = 0;
            for (std::size_t b = 2; b < packet.size(); ++b)
                sum += packet[b];
            require(sum % 256 == 0);
        }
    }

    const auto reply = BootPackets::parseIdentifyReply(text);
    require(reply.deviceId.size() <= 14 && reply.modelCode.size() <= 2);
    return 0;
}
