// Any bytes as a firmware file, through the check and the download pass the
// download runs on the text it read (HexFile::checkHexFile, then
// DownloadCode), and then through the Download button's whole exchange
// (DownloadSession) with a board that identifies as the simulator and
// acknowledges every command, the input being that chip's firmware file in a
// program folder. Besides crashes and undefined behaviour it stops on a file
// that the check passes but whose code differs from what a plain reader of
// its own (below, written from the record layout alone) makes of it, whose
// download writes anything else than that code (each byte once, in packets
// the bootloader takes, after identify and erase and before the run command),
// and on a file the check refuses that makes the session send more than
// identify.
#include "FuzzCheck.h"

#include "link/core/BootPackets.h"
#include "link/core/BootSessions.h"
#include "link/core/FirmwareImage.h"
#include "link/core/HexFile.h"
#include "link/core/HexLines.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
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
    BootSessions::DownloadSession s(
        FirmwareImage::loaderFor({{programFolder().string()}, {}}, limit));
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

// A reader of its own for a file the check passed: every line but the last
// that is not blank, ':' and hex digits, types 00 (data at base + address),
// 02 and 04 (the base), 03 and 05 (nothing), the end record skipped. Gives the
// code memory of `size` bytes, or nothing when the file is not one it takes.
int digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

std::optional<std::vector<std::uint8_t>> referenceCode(const std::vector<std::string>& all,
                                                       std::size_t size) {
    std::vector<std::string> lines = all;
    const auto blank = [](const std::string& l) {
        return l.find_first_not_of(" \t\r\x1A") == std::string::npos;
    };
    while (!lines.empty() && blank(lines.back()))
        lines.pop_back();
    if (lines.empty())
        return std::nullopt;
    std::vector<std::uint8_t> code(size, 0xFF);
    std::vector<bool> written(size, false);
    std::uint64_t base = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (HexFile::isEndRecord(l))
            continue;
        if (l.size() < 11 || l.size() % 2 == 0 || l[0] != ':')
            return std::nullopt;
        std::vector<unsigned> b;
        for (std::size_t k = 1; k < l.size(); k += 2) {
            const int hi = digit(l[k]), lo = digit(l[k + 1]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            b.push_back(unsigned(hi * 16 + lo));
        }
        unsigned sum = 0;
        for (unsigned v : b)
            sum += v;
        if (b[0] + 5 != b.size() || sum % 256 != 0)
            return std::nullopt;
        const unsigned type = b[3];
        const std::uint64_t offset = b[1] * 256u + b[2];
        if (type == 0) {
            for (unsigned k = 0; k < b[0]; ++k) {
                const std::uint64_t at = base + offset + k;
                if (at >= size || written[at])
                    return std::nullopt;
                written[at] = true;
                code[at] = std::uint8_t(b[4 + k]);
            }
            if (b[0] == 0 && base + offset > size)
                return std::nullopt;
        } else if ((type == 2 || type == 4) && b[0] == 2) {
            base = std::uint64_t(b[4] * 256u + b[5]) << (type == 2 ? 4 : 16);
        } else if (!((type == 3 || type == 5) && b[0] == 4)) {
            return std::nullopt;
        }
    }
    if (!HexFile::isEndRecord(lines.back()))
        return std::nullopt;
    return code;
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
        const HexFile::HexCheck check = HexFile::checkHexFile(file, limit);
        const bool refused = check.fault.has_value();
        const HexFile::HexCheck checkLines = HexFile::checkHexFile(lines, limit);
        FUZZ_REQUIRE(checkLines.fault == check.fault && checkLines.code == check.code);
        const auto reference = referenceCode(lines, std::size_t(limit));
        // The check takes exactly the files the plain reader takes, and finds
        // the same code in them.
        FUZZ_REQUIRE(reference.has_value() == !refused);
        std::vector<std::string> packets;
        if (!refused) {
            FUZZ_REQUIRE(check.code == *reference);
            FUZZ_REQUIRE(check.fault == std::nullopt);
            // The writes put each byte of that code into its place once, in
            // packets the bootloader takes.
            std::vector<std::uint8_t> written(std::size_t(limit), 0xFF);
            std::vector<bool> taken(std::size_t(limit), false);
            for (const auto& line : download.lines) {
                FUZZ_REQUIRE(line.has_value());
                for (const HexFile::HexRecord& w : *line) {
                    FUZZ_REQUIRE(w.data.size() <= BootPackets::kMaxWriteBytes);
                    FUZZ_REQUIRE(w.address + w.data.size() <= std::size_t(limit));
                    for (std::size_t b = 0; b < w.data.size(); ++b) {
                        FUZZ_REQUIRE(!taken[w.address + b]);
                        taken[w.address + b] = true;
                        written[w.address + b] = w.data[b];
                    }
                    const auto packet = BootPackets::writePacket(w.address, w.data);
                    FUZZ_REQUIRE(packet.size() == 8 + w.data.size());
                    FUZZ_REQUIRE(packet[0] == 0x07 && packet[1] == 0x0E &&
                                 packet[2] == w.data.size() + 4 && packet[3] == 'W' &&
                                 packet[4] == 0 && packet[5] == w.address / 256 &&
                                 packet[6] == w.address % 256);
                    unsigned sum = 0;
                    for (std::size_t b = 2; b < packet.size(); ++b)
                        sum += packet[b];
                    FUZZ_REQUIRE(sum % 256 == 0);
                    packets.push_back(bytesOf(packet));
                }
            }
            FUZZ_REQUIRE(written == check.code);
        } else {
            FUZZ_REQUIRE(check.code.empty());
            FUZZ_REQUIRE(!check.fault->cause.empty() &&
                         check.fault->cause.find_first_of("\r\n") == std::string::npos);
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
        expected.insert(expected.end(), packets.begin(), packets.end());
        expected.push_back(bytesOf(BootPackets::runPacket()));
        FUZZ_REQUIRE(writes == expected);
    }
    return 0;
}
