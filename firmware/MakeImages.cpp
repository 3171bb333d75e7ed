// moth-mkimages: writes the three evaluation firmware images that the board
// simulator runs (SAR_MOTH.hex, SD_MOTH.hex, FXX_SDmoth.hex) into the folder
// given as its argument, then reads each one back through the program's own HEX
// check and download pass so that a broken image fails the build.
//
// The images are stand-ins: 8051-shaped code (reset vector, interrupt vectors,
// a start-up sequence, then repeatable pseudo-random instructions) that the
// simulator never executes. It tells the images apart by the ASCII tag each
// one carries at address 0x0040.

#include "link/core/FirmwareImage.h"
#include "link/core/HexFile.h"
#include "link/core/HexLines.h"
#include "link/core/SimulatorMarks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct ImageSpec {
    const char* fileName;
    std::string_view tag;
    std::size_t size; // bytes of code, a multiple of 16
    std::uint32_t seed;
};

// Distinct sizes, all inside the 8 KB code space the download allows.
constexpr ImageSpec kImages[] = {
    {"SAR_MOTH.hex", SimulatorMarks::kImageTags[0], 3584, 0x5A4D3101u},
    {"SD_MOTH.hex", SimulatorMarks::kImageTags[1], 5120, 0x5D4D3102u},
    {"FXX_SDmoth.hex", SimulatorMarks::kImageTags[2], 6144, 0xF84D3103u},
};

constexpr std::size_t kRecordBytes = 16;
constexpr std::uint16_t kTagAddress = 0x0040;
constexpr std::uint16_t kMainAddress = 0x0060;
constexpr std::size_t kHandlerBytes = 16;

// 8051 opcodes used below.
constexpr std::uint8_t kLjmp = 0x02;
constexpr std::uint8_t kLcall = 0x12;
constexpr std::uint8_t kReti = 0x32;
constexpr std::uint8_t kNop = 0x00;

// Repeatable pseudo-random numbers (xorshift32): the same seed gives the same image.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::uint8_t byte() { return static_cast<std::uint8_t>(next() >> 24); }
    std::uint32_t below(std::uint32_t n) { return next() % n; }

private:
    std::uint32_t state_;
};

enum class Operand { None, Immediate, Direct, DirectImmediate, Relative, Call };

struct Instruction {
    std::uint8_t opcode;
    Operand operand;
};

// A mix of the instructions a small 8051 measurement loop is made of.
constexpr Instruction kInstructions[] = {
    {0x74, Operand::Immediate},       // MOV A,#data
    {0xE5, Operand::Direct},          // MOV A,direct
    {0xF5, Operand::Direct},          // MOV direct,A
    {0x75, Operand::DirectImmediate}, // MOV direct,#data
    {0x24, Operand::Immediate},       // ADD A,#data
    {0x34, Operand::Immediate},       // ADDC A,#data
    {0x54, Operand::Immediate},       // ANL A,#data
    {0x44, Operand::Immediate},       // ORL A,#data
    {0xB4, Operand::Relative},        // CJNE A,#data,rel (operand pair below)
    {0xD5, Operand::Relative},        // DJNZ direct,rel
    {0x70, Operand::Relative},        // JNZ rel
    {0x60, Operand::Relative},        // JZ rel
    {0x80, Operand::Relative},        // SJMP rel
    {0xE4, Operand::None},            // CLR A
    {0x04, Operand::None},            // INC A
    {0x14, Operand::None},            // DEC A
    {0xC3, Operand::None},            // CLR C
    {0x33, Operand::None},            // RLC A
    {0xE0, Operand::None},            // MOVX A,@DPTR
    {0xF0, Operand::None},            // MOVX @DPTR,A
    {0xA3, Operand::None},            // INC DPTR
    {0xF8, Operand::None},            // MOV R0,A
    {0xE9, Operand::None},            // MOV A,R1
    {kLcall, Operand::Call},          // LCALL addr16
    {0x22, Operand::None},            // RET
};

std::uint8_t directAddress(Random& random) {
    // Internal RAM above the register banks, or one of the SFRs the firmware
    // drives: ADCCON1/2, ADCDATAL/H, DAC0L/H, SBUF, P1, P3.
    static constexpr std::uint8_t kSfrs[] = {0xEF, 0xD8, 0xD9, 0xDA, 0xF9, 0xFA, 0x99, 0x90, 0xB0};
    if (random.below(4) == 0)
        return kSfrs[random.below(sizeof kSfrs)];
    return static_cast<std::uint8_t>(0x30 + random.below(0x50));
}

void put16(std::vector<std::uint8_t>& code, std::size_t at, std::uint16_t value) {
    code[at] = static_cast<std::uint8_t>(value >> 8);
    code[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

std::vector<std::uint8_t> buildImage(const ImageSpec& spec) {
    Random random(spec.seed);
    std::vector<std::uint8_t> code(spec.size, kNop);

    // Three interrupt handlers at the top of the image: timer 0, serial port, ADC.
    const std::size_t handlersAt = spec.size - 3 * kHandlerBytes;
    const std::size_t programEnd = handlersAt;

    // Reset vector, then the interrupt vectors every 8 bytes from 0x0003
    // (external 0, timer 0, external 1, timer 1, serial, timer 2, ADC). The
    // unused ones return at once.
    code[0] = kLjmp;
    put16(code, 1, kMainAddress);
    const std::size_t handledVectors[] = {0x000B, 0x0023, 0x0033};
    for (std::size_t vector = 0x0003; vector <= 0x0033; vector += 8)
        code[vector] = kReti;
    for (std::size_t i = 0; i < 3; ++i) {
        code[handledVectors[i]] = kLjmp;
        put16(code, handledVectors[i] + 1,
              static_cast<std::uint16_t>(handlersAt + i * kHandlerBytes));
    }

    for (std::size_t i = 0; i < spec.tag.size(); ++i)
        code[kTagAddress + i] = static_cast<std::uint8_t>(spec.tag[i]);

    // Start-up: stack, UART mode 1 on timer 1, interrupts on.
    const std::uint8_t startUp[] = {
        0x75, 0x81, 0x5F, // MOV SP,#5Fh
        0x75, 0x98, 0x50, // MOV SCON,#50h
        0x75, 0x89, 0x20, // MOV TMOD,#20h
        0x75, 0x8D, 0xFD, // MOV TH1,#0FDh
        0xD2, 0x8E,       // SETB TR1
        0xD2, 0xAC,       // SETB ES
        0xD2, 0xAF,       // SETB EA
    };
    std::size_t at = kMainAddress;
    for (std::uint8_t b : startUp)
        code[at++] = b;

    // The main loop: instructions until 3 bytes before the handlers, then a
    // jump back to the loop's start.
    const std::size_t loopStart = at;
    const std::size_t loopEnd = programEnd - 3;
    while (at < loopEnd) {
        const Instruction& ins = kInstructions[random.below(std::size(kInstructions))];
        std::vector<std::uint8_t> bytes{ins.opcode};
        switch (ins.operand) {
        case Operand::None:
            break;
        case Operand::Immediate:
            bytes.push_back(random.byte());
            break;
        case Operand::Direct:
            bytes.push_back(directAddress(random));
            break;
        case Operand::DirectImmediate:
            bytes.push_back(directAddress(random));
            bytes.push_back(random.byte());
            break;
        case Operand::Relative:
            if (ins.opcode == 0xB4)
                bytes.push_back(random.byte());
            else if (ins.opcode == 0xD5)
                bytes.push_back(directAddress(random));
            bytes.push_back(static_cast<std::uint8_t>(0xF0 + random.below(0x20))); // -16..+15
            break;
        case Operand::Call: {
            const auto target =
                static_cast<std::uint16_t>(loopStart + random.below(loopEnd - loopStart));
            bytes.push_back(static_cast<std::uint8_t>(target >> 8));
            bytes.push_back(static_cast<std::uint8_t>(target & 0xFF));
            break;
        }
        }
        if (at + bytes.size() > loopEnd)
            break; // the rest stays NOP
        for (std::uint8_t b : bytes)
            code[at++] = b;
    }
    code[loopEnd] = kLjmp;
    put16(code, loopEnd + 1, static_cast<std::uint16_t>(loopStart));

    // Each handler saves A and PSW, moves a byte between a SFR and RAM, restores
    // and returns from the interrupt.
    const std::uint8_t handlerSfr[] = {0x8C, 0x99, 0xDA}; // TH0, SBUF, ADCDATAH
    for (std::size_t i = 0; i < 3; ++i) {
        const std::uint8_t handler[kHandlerBytes] = {
            0xC0,  0xE0,                  // PUSH ACC
            0xC0,  0xD0,                  // PUSH PSW
            0xE5,  handlerSfr[i],         // MOV A,sfr
            0xF5,  directAddress(random), // MOV direct,A
            0xC2,  0x98,                  // CLR RI
            0xD0,  0xD0,                  // POP PSW
            0xD0,  0xE0,                  // POP ACC
            kReti, kNop,
        };
        for (std::size_t b = 0; b < kHandlerBytes; ++b)
            code[handlersAt + i * kHandlerBytes + b] = handler[b];
    }
    return code;
}

void appendHex(std::string& text, std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
}

// 16-byte data records from address 0, CR LF line ends, then the end record.
std::string toIntelHex(const std::vector<std::uint8_t>& code) {
    std::string text;
    for (std::size_t address = 0; address < code.size(); address += kRecordBytes) {
        const std::size_t count = std::min(kRecordBytes, code.size() - address);
        const std::uint8_t header[] = {static_cast<std::uint8_t>(count),
                                       static_cast<std::uint8_t>(address >> 8),
                                       static_cast<std::uint8_t>(address & 0xFF), 0x00};
        unsigned sum = 0;
        text += ':';
        for (std::uint8_t b : header) {
            appendHex(text, b);
            sum += b;
        }
        for (std::size_t i = 0; i < count; ++i) {
            appendHex(text, code[address + i]);
            sum += code[address + i];
        }
        appendHex(text, static_cast<std::uint8_t>((256 - sum % 256) % 256));
        text += "\r\n";
    }
    text += HexFile::kEndRecord;
    text += "\r\n";
    return text;
}

// Reads the text back the way the download does; returns an empty string when
// it gives back exactly the image, otherwise what is wrong.
std::string selfCheck(const std::string& text, const std::vector<std::uint8_t>& code) {
    const auto lines = HexLines::splitLines(text);
    const HexFile::HexCheck check = HexFile::checkHexFile(lines, FirmwareImage::kCodeSpaceBytes);
    if (check.fault)
        return "refused by the HEX check: " + check.fault->text + ": " + check.fault->cause;
    if (!std::equal(code.begin(), code.end(), check.code.begin()))
        return "the check reads other code than was written";
    const HexFile::HexDownload download = HexFile::downloadRecords(lines);
    if (download.lineCount - 1 != static_cast<int>(download.lines.size()))
        return "line count does not match the handled lines";
    std::vector<std::uint8_t> readBack;
    for (const auto& line : download.lines) {
        if (!line)
            return "a line the download cannot send";
        for (const HexFile::HexRecord& write : *line) {
            if (write.address != readBack.size())
                return "records are not contiguous";
            readBack.insert(readBack.end(), write.data.begin(), write.data.end());
        }
    }
    if (readBack != code)
        return "download pass reads other bytes than were written";
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: moth-mkimages <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "moth-mkimages: cannot create %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    for (const ImageSpec& spec : kImages) {
        const std::vector<std::uint8_t> code = buildImage(spec);
        const std::string text = toIntelHex(code);
        if (const std::string problem = selfCheck(text, code); !problem.empty()) {
            std::fprintf(stderr, "moth-mkimages: %s: %s\n", spec.fileName, problem.c_str());
            return 1;
        }
        const std::filesystem::path path = folder / spec.fileName;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "moth-mkimages: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
