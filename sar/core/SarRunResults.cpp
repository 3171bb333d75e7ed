#include "sar/core/SarRunResults.h"

void SarRunResults::startRun() {
    max_ = kStartMax;
    min_ = kStartMin;
}

SarRunResults::Update SarRunResults::apply(const SarRecord& record) {
    Update u;
    if (!record.accepted() || record.index < 1 ||
        static_cast<std::size_t>(record.index) >= samples_.size())
        return u;
    const auto code = static_cast<std::int16_t>(record.code);
    samples_[static_cast<std::size_t>(record.index)] = code;
    u.stored = true;
    if (code > max_) {
        max_ = code;
        u.maxMoved = true;
    }
    if (code < min_) {
        min_ = code;
        u.minMoved = true;
    }
    return u;
}
