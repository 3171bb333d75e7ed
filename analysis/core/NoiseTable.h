#pragma once

#include "run/core/RunRecord.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The noise table of a sweep: one row per run, in the order the runs were made, each with the
// values of the settings that were varied, the run file's name, the samples that came, the update
// rate and, for each converter that was on, its RMS and peak-to-peak noise in microvolts and its
// effective and noise-free resolution. moth-cli sweep writes it as noise-table.csv and .html; the
// window shows the same cells.

/// One of the four figures a converter has in the table: its column's suffix and its name.
struct NoiseTableFigure {
    std::string_view column;
    std::string_view text;
};

/// The figures in the order of their columns.
inline constexpr std::array<NoiseTableFigure, 4> kNoiseTableFigures{{
    {"rms_uv", "RMS noise (\u00B5V)"},
    {"pp_uv", "Peak-to-peak noise (\u00B5V)"},
    {"effective_bits", "Effective resolution (bits)"},
    {"noise_free_bits", "Noise-free resolution (bits)"},
}};

struct NoiseTableRow {
    /// One per varied setting, as given.
    std::vector<std::string> values;
    /// The run file's name, without its folder.
    std::string file;
    RunRecord run;
};

struct NoiseTable {
    /// The varied settings' names as given.
    std::vector<std::string> settings;
    std::vector<NoiseTableRow> rows;

    /// Column names: the settings, then file, samples, update_rate_hz, then per converter
    /// (sar, primary, aux) <converter>_rms_uv, _pp_uv, _effective_bits, _noise_free_bits.
    std::vector<std::string> header() const;
    /// The cells of each row under header(), numbers with '.'; empty where a converter was off.
    std::vector<std::vector<std::string>> cells() const;
    /// header() and cells() as CSV, quoted where a cell needs it.
    std::string csv() const;
    /// An HTML page with the table and, for two varied settings, the table as a datasheet prints
    /// it (see datasheet()) for each converter.
    std::string html(const std::string& title) const;

    /// The datasheet form of a converter's figure: rows the first setting's values, columns the
    /// second's (one column when one setting was varied), each cell the column's figure of the
    /// run with those values, empty where there is none. The first row holds the column heads,
    /// the first column the row heads.
    std::vector<std::vector<std::string>> datasheet(RunChannel channel,
                                                    const std::string& figure) const;

    /// The converters any row has figures for, SAR or primary first.
    std::vector<RunChannel> channels() const;
    /// A converter's title as the run report gives it ("Primary ADC"), from the first row that
    /// has figures for it; empty when none has.
    std::string channelTitle(RunChannel channel) const;
};

/// "sar", "primary", "aux": the prefix of a converter's columns.
std::string noiseTableChannelName(RunChannel channel);
