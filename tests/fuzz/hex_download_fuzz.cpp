// Any bytes as a firmware file, through the check and the download pass the
// download runs on the text it read (Download_Module::CheckHexFile, then
// DownloadCode), and then through the Download button's whole exchange
// (DownloadSession) with a board that identifies as a SAR chip and
// acknowledges every command, the input being that chip's firmware file in a
// program folder. Besides crashes and undefined behaviour it stops on a file
// that the check passes but whose download would send anything else than the
// records the check looked at: the same lines in the same order, each with
// the address and the data bytes the check summed, in a write packet the
// bootloader takes, after identify and erase and before the run command; and
// on a file the check refuses that makes the session send more than identify.
#include "FuzzCheck.h"

#include "link/core/BootPackets.h"
#include "link/core/BootSessions.h"
#include "link/core/HexFile.h"
#include "link/core/HexLines.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::string bytesOf(const std::vector<std::uint8_t>& v) {
    return {v.begin(), v.end()};
}

// A program folder of this process, where the RKT70C2's firmware file is
// written for each input; removed when the fuzzer exits.
struct ProgramFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("moth-fuzz-download-" + std::to_string(::getpid()));
    ProgramFolder() { std::filesystem::create_directories(path / "ASM"); }
    ~ProgramFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& programFolder() {
    static const ProgramFolder folder;
    return folder.path;
}

// Runs the Download button's exchange on `file` as the chip's firmware,
// answering identify with the chip's 25-byte reply and every other command
// with the acknowledge byte, 1 ms after it went out. Returns the bytes of
// every write, in order.
std::vector<std::string> downloadWith(std::string_view file, std::int16_t limit,
                                      BootSessions::DownloadResult& result) {
    {
        std::ofstream f(programFolder() / "ASM" / "SAR_MOTH.hex",
                        std::ios::binary | std::ios::trunc);
        f.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    BootSessions::DownloadSession s(programFolder().string(), limit);
    std::vector<std::string> writes;
    std::string answer;
    session::Millis now = 0;
    const auto carryOut = [&] {
        for (const session::Request& r : s.takeRequests()) {
            if (r.kind == session::Request::Kind::DiscardInput) {
                answer.clear();
            } else if (r.kind == session::Request::Kind::Write) {
                writes.push_back(r.bytes);
                answer = r.bytes == bytesOf(BootPackets::identifyMessage())
                             ? std::string("RKT70C2 BLV21 [MOTHSIM]\r\n")
                             : std::string("\x06");
            }
        }
    };
    s.start(now);
    carryOut();
    // Every command is answered at once, so each step takes one feed; a file
    // has at most a line per byte.
    for (std::size_t step = 0; !s.finished(); ++step) {
        FUZZ_REQUIRE(step < file.size() + 16);
        now += 1;
        if (!answer.empty()) {
            const std::string a = std::exchange(answer, {});
            s.feed(a, now);
        } else {
            FUZZ_REQUIRE(s.wakeAt().has_value());
            now = std::max(now, *s.wakeAt());
            s.tick(now);
        }
        carryOut();
    }
    result = s.result();
    return writes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const auto lines = HexLines::splitLines(file);
    for (const auto& line : lines)
        FUZZ_REQUIRE(line.find('\n') == std::string::npos);
    const auto download = HexFile::downloadRecords(lines);
    // The progress bar steps once per handled line up to lineCount - 1.
    FUZZ_REQUIRE(download.lineCount >= 0 && download.lineCount <= static_cast<int>(lines.size()));
    FUZZ_REQUIRE(download.lines.size() ==
                 static_cast<std::size_t>(download.lineCount > 0 ? download.lineCount - 1 : 0));

    // The download checks and sends the file's text as it was read once; it
    // goes the same way as the file's lines.
    const auto fromText = HexFile::downloadRecords(file);
    FUZZ_REQUIRE(fromText.lineCount == download.lineCount && fromText.lines == download.lines);

    // The real code space, and a small one so that the size test is met often.
    for (const std::int16_t limit : {std::int16_t{8192}, std::int16_t{64}}) {
        const bool refused = HexFile::CheckHexFile(file, limit).has_value();
        FUZZ_REQUIRE(HexFile::CheckHexFile(lines, limit).has_value() == refused);
        if (!refused) {
            // A passed file ends in the end record, the one line never handled.
            FUZZ_REQUIRE(download.lineCount >= 1 &&
                         HexFile::isEndRecord(lines[download.lineCount - 1]));
            for (std::size_t i = 0; i < download.lines.size(); ++i) {
                const std::string& line = lines[i];
                const auto& record = download.lines[i];
                if (!record) {
                    FUZZ_REQUIRE(HexFile::isEndRecord(line));
                    continue;
                }
                FUZZ_REQUIRE(!HexFile::isEndRecord(line) && !line.empty() && line[0] == ':');
                // The fields the check read, read here the way it reads them.
                const std::size_t count = HexFile::hexByteAt(line, 1);
                const unsigned address =
                    HexFile::hexByteAt(line, 3) * 256u + HexFile::hexByteAt(line, 5);
                FUZZ_REQUIRE(record->address == address);
                FUZZ_REQUIRE(record->data.size() == count);
                FUZZ_REQUIRE(address + count <= static_cast<unsigned>(limit));
                unsigned lineSum = count + HexFile::hexByteAt(line, 3) +
                                   HexFile::hexByteAt(line, 5) + HexFile::hexByteAt(line, 7) +
                                   HexFile::hexByteAt(line, 9 + 2 * count);
                for (std::size_t b = 0; b < count; ++b) {
                    FUZZ_REQUIRE(record->data[b] == HexFile::hexByteAt(line, 9 + 2 * b));
                    lineSum += record->data[b];
                }
                FUZZ_REQUIRE(lineSum % 256 == 0);

                // DownloadCode refuses a record longer than a write packet holds;
                // a checked one always fits and goes out whole.
                FUZZ_REQUIRE(record->data.size() <= BootPackets::kMaxWriteBytes);
                const auto packet = BootPackets::writePacket(record->address, record->data);
                FUZZ_REQUIRE(packet.size() == 8 + count);
                FUZZ_REQUIRE(packet[0] == 0x07 && packet[1] == 0x0E && packet[2] == count + 4 &&
                             packet[3] == 'W' && packet[4] == 0 && packet[5] == address / 256 &&
                             packet[6] == address % 256);
                unsigned sum = 0;
                for (std::size_t b = 2; b < packet.size(); ++b)
                    sum += packet[b];
                FUZZ_REQUIRE(sum % 256 == 0);
                for (std::size_t b = 0; b < count; ++b)
                    FUZZ_REQUIRE(packet[7 + b] == record->data[b]);
            }
        }

        // The program's own exchange on the file as its firmware.
        BootSessions::DownloadResult result;
        const auto writes = downloadWith(file, limit, result);
        FUZZ_REQUIRE(!writes.empty() && writes[0] == bytesOf(BootPackets::identifyMessage()));
        if (refused) {
            // A file that fails its check never erases the chip.
            FUZZ_REQUIRE(writes.size() == 1);
            FUZZ_REQUIRE(result.end == BootSessions::DownloadEnd::FileInvalid);
            continue;
        }
        FUZZ_REQUIRE(result.ok());
        std::vector<std::string> expected{bytesOf(BootPackets::identifyMessage()),
                                          bytesOf(BootPackets::erasePacket())};
        for (const auto& record : download.lines)
            if (record)
                expected.push_back(
                    bytesOf(BootPackets::writePacket(record->address, record->data)));
        expected.push_back(bytesOf(BootPackets::runPacket()));
        FUZZ_REQUIRE(writes == expected);
    }
    return 0;
}
