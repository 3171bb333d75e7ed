#pragma once

#include "platform/core/Session.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The core clock divider CD (0 to 3) of the sigma-delta evaluation firmware,
// chosen in the CDBits list and sent at once as a two-byte command. The
// firmware's UART runs at 57600 baud for CD 0 to 2 but only at 9600 baud
// for CD 3, so the settings of the port follow the divider.

/// The CDBits items in list order; the digit of an item is its CD.
constexpr std::array<const char*, 4> kCdBitsItems{"0", "3", "2 ", "1"};

/// The firmware's line settings for CD 0 to 2, and for CD 3.
constexpr const char* kFastSerialSettings = "57600,N,8,1";
constexpr const char* kSlowSerialSettings = "9600,N,8,1";

/// The CD of a CDBits list index, none for an index outside the list.
std::optional<int> clockDividerOfItem(int listIndex);

/// The CDBits list index of a divider, none for a divider the list does not hold.
std::optional<int> cdBitsIndexOf(int clockDivider);

/// 'D' followed by the ASCII digit of the divider: 44 30 to 44 33.
std::array<std::uint8_t, 2> clockDividerCommand(int cd);

/// The PLLCON field's text for a divider: "0" and its digit ("03").
std::string pllconText(int cd);

/// The port settings that belong to a divider: 9600 baud for CD 3, 57600
/// baud for every other.
std::string serialSettingsOf(int cd);

/// What a click on CDBits does (outside the window's set-up).
struct CdBitsClick {
    int clockDivider = 0;                  // the new CD, remembered as ClockDivider
    std::array<std::uint8_t, 2> command{}; // sent at once, no reply awaited
    std::string pllcon;                    // the PLLCON field's new text
    std::string sendSettings;              // the port's settings while the command goes out
    std::string settingsAfterwards;        // SDSerialSettings for the runs that follow
};

/// The command goes out at the speed of the old divider: the firmware still
/// listens at that speed until it has taken the command. The command is sent even when
/// the divider does not change. None for an index outside the list.
std::optional<CdBitsClick> cdBitsClick(int listIndex, int oldClockDivider);

/// The command of a CDBits click as an exchange on the open port: the port
/// takes the speed the firmware listens at now (once what was sent before has
/// left at its own speed) and the two bytes go out; no reply is awaited. The
/// port stays open, so that a command or a configuration that follows shares
/// the opening. Ends at its start.
class ClockDividerSession : public session::Session {
public:
    explicit ClockDividerSession(CdBitsClick click) : click_(std::move(click)) {}
    void start(session::Millis now) override;
    void feed(std::string_view, session::Millis) override {}
    void tick(session::Millis) override {}
    void lost(std::string_view, session::Millis) override {}
    const CdBitsClick& click() const { return click_; }

private:
    CdBitsClick click_;
};
