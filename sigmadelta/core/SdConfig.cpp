/*
 * Packs a window's settings into the 27-byte message the firmware takes before a run. The two
 * layout functions fill their own leading ADC bytes, then share one helper for everything from SF
 * onward, so a change there reaches both families. Fields are combined by multiplying and adding
 * without range checks, so each index must fit its slot. Nothing here keeps state.
 */
#include "sigmadelta/core/SdConfig.h"

#include "evaluation/core/DigitalRegisterBytes.h"

#include "evaluation/core/RegisterValidators.h"
#include "sigmadelta/core/SdFilter.h"
#include "sigmadelta/core/SdModels.h"

#include <algorithm>

namespace {

std::uint8_t byteOf(unsigned v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}
std::uint8_t highByte(unsigned v) {
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
// Conversion to unsigned wraps modulo 2^32, so a negative sum still gives a defined byte: -1
// becomes FF.
std::uint8_t byteOf(int v) {
    return byteOf(static_cast<unsigned>(v));
}
int on(bool checked) {
    return checked ? 1 : 0;
}
std::uint8_t registerByte(const std::string& text) {
    return byteOf(registerValue(text));
}

// The fields from SF to P3 are the same in both layouts; the D/E layout
// carries them one byte earlier.
constexpr std::size_t kTailLength = 22;
static_assert(5 + kTailLength == kSdConfigLength, "F layout: SF is byte 5, P3 the last byte");
static_assert(4 + kTailLength + 1 == kSdConfigLength, "D/E layout: SF is byte 4, then a 00");

// The caller must leave 22 bytes from `at`; the copies don't check the array's end.
void putCommonTail(SdConfigMessage& m, std::size_t at, const SdSettings& s) {
    const unsigned dac = registerValue(s.dacData);
    const std::uint8_t head[] = {
        registerByte(s.sf), currentSourceByte(s), sdDacControlByte(s), highByte(dac), byteOf(dac),
    };
    const auto registers = digitalRegisterBytes(s.digital);
    static_assert(sizeof(head) + kDigitalRegisterBytes == kTailLength);
    auto out =
        std::copy(std::begin(head), std::end(head), m.begin() + static_cast<std::ptrdiff_t>(at));
    std::copy(registers.begin(), registers.end(), out);
}

} // namespace

SdSettings sdStartupSettings(std::string_view modelName) {
    return sdModel(modelName).startup;
}

std::uint8_t currentSourceByte(const SdSettings& s) {
    return byteOf(s.iexc2Pin * 8 + s.iexc1Pin * 4 + on(s.iexc2On) * 2 + on(s.iexc1On));
}

std::uint8_t sdDacControlByte(const SdSettings& s) {
    return byteOf(s.dacPin * 16 + s.dacRange * 4 + 2 + on(s.dacOn));
}

SdConfigMessage sdConfigMessageF(const SdSettings& s) {
    SdConfigMessage m{};
    m[0] = 0x43; // 'C'
    // Bypassed buffer (code 2), unipolar, range 7: 128 + 32 + 7 = 167, or A7.
    m[1] = byteOf(bufferCode(s.bufferConfig) * 64 + s.primaryMode * 32 + s.primaryRange);
    m[2] = byteOf(s.primaryReference * 64 + s.primaryChannel);
    m[3] = byteOf(s.auxReference * 64 + s.auxMode * 32 + s.auxChannel);
    m[4] = byteOf(on(s.notchEnabled) * 64 + on(s.primaryOn) * 32 + on(s.auxOn) * 16 +
                  on(s.chopDisabled) * 8);
    putCommonTail(m, 5, s);
    return m;
}

SdConfigMessage sdConfigMessageDE(const SdSettings& s) {
    SdConfigMessage m{};
    m[0] = 0x43; // 'C'
    // The channel has two bits here, so only 0 to 3 fit; 4 would carry into the reference. The
    // default settings give 64 + 32 + 0 + 7 = 103, or 67 hex.
    m[1] = byteOf(s.primaryReference * 64 + s.primaryChannel * 16 + s.primaryMode * 8 +
                  s.primaryRange);
    m[2] = byteOf(s.auxReference * 64 + s.auxChannel * 16 + s.auxMode * 8);
    m[3] = byteOf(on(s.primaryOn) * 32 + on(s.auxOn) * 16);
    putCommonTail(m, 4, s);
    m[26] = 0x00;
    return m;
}

SdConfigMessage sdConfigMessage(const SdSettings& s, bool fxxModel) {
    return fxxModel ? sdConfigMessageF(s) : sdConfigMessageDE(s);
}
