/*
 * Matches fixed text byte for byte: image tags at any offset, the reply mark at one position only.
 */
#include "link/core/SimulatorMarks.h"

#include <algorithm>

namespace SimulatorMarks {

std::string_view tagIn(const std::vector<std::uint8_t>& code) {
    for (std::string_view tag : kImageTags) {
        const auto found =
            std::search(code.begin(), code.end(), tag.begin(), tag.end(),
                        [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
        if (found != code.end())
            return tag;
    }
    return {};
}

bool isSimulatorReply(std::string_view reply) {
    // At least 14 + 9 = 23 characters; tested first, since substr throws when its start lies past
    // the end.
    return reply.size() >= kReplyMarkPosition - 1 + kReplyMark.size() &&
           reply.substr(kReplyMarkPosition - 1, kReplyMark.size()) == kReplyMark;
}

} // namespace SimulatorMarks
