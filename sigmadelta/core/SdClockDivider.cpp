/*
 * Derives everything a divider choice needs from the list index, and cdBitsClick bundles it into
 * one value that a ClockDividerSession then sends.
 */
#include "sigmadelta/core/SdClockDivider.h"

std::optional<int> clockDividerOfItem(int listIndex) {
    if (listIndex < 0 || listIndex >= static_cast<int>(kCdBitsItems.size()))
        return std::nullopt;
    // Only the first character counts, so "2 " at index 2 still gives 2.
    return kCdBitsItems[static_cast<std::size_t>(listIndex)][0] - '0';
}

std::optional<int> cdBitsIndexOf(int clockDivider) {
    // The list is not in numeric order, hence the search: CD 3 is found at index 1.
    for (int i = 0; i < static_cast<int>(kCdBitsItems.size()); ++i)
        if (clockDividerOfItem(i) == clockDivider)
            return i;
    return std::nullopt;
}

std::array<std::uint8_t, 2> clockDividerCommand(int cd) {
    return {0x44, static_cast<std::uint8_t>('0' + cd)};
}

std::string pllconText(int cd) {
    return std::string("0") + static_cast<char>('0' + cd);
}

std::string serialSettingsOf(int cd) {
    return cd == 3 ? kSlowSerialSettings : kFastSerialSettings;
}

std::optional<CdBitsClick> cdBitsClick(int listIndex, int oldClockDivider) {
    const std::optional<int> cd = clockDividerOfItem(listIndex);
    if (!cd)
        return std::nullopt;
    CdBitsClick click;
    click.clockDivider = *cd;
    click.command = clockDividerCommand(*cd);
    click.pllcon = pllconText(*cd);
    // Going from CD 3 to CD 0 sends at 9600 baud and leaves 57600 for later runs.
    click.sendSettings = serialSettingsOf(oldClockDivider);
    click.settingsAfterwards = serialSettingsOf(*cd);
    return click;
}

void ClockDividerSession::start(session::Millis) {
    changeSettings(click_.sendSettings);
    write(std::string(click_.command.begin(), click_.command.end()));
    // The session ends without applying settingsAfterwards, which stays readable through click().
    finish();
}
