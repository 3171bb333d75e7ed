/*
 * Lays out the runs of a sweep as text cells and renders them as CSV or HTML. channels() decides
 * which converters get columns; header() and cells() both build on it, so a column has the same
 * index in both. csv() joins the two, datasheet() picks one column out of them and arranges it by
 * the first two settings, and html() prints both forms. Nothing is cached: the figures come from a
 * RunReport made anew for a row whenever they are asked for.
 */
#include "analysis/core/NoiseTable.h"

#include "analysis/core/RunReport.h"
#include "base/core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The largest double has 309 digits before the point, so 400 characters hold it with the few
// decimals asked for here. std::to_chars writes '.' whatever the locale.
std::string fixed(double value, int decimals) {
    char buffer[400];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("nan");
}

// Up to 15 significant digits, as the windows show a rate: 315.076923076923, 493339.911198816.
std::string rateText(double value) {
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, r.ptr);
}

double updateRateHz(const RunRecord& run) {
    if (run.family == RunFamily::SigmaDelta)
        return sdUpdateRateHz(run.sd);
    // The SAR window shows its sampling rate in kHz.
    const double khz = Val(run.sar.samplingRate);
    // A text that gives no positive, finite number of kHz becomes a rate of 0, which the table
    // then shows as 0. A setting of 100 gives 100000 Hz.
    return std::isfinite(khz) && khz > 0 ? khz * 1000.0 : 0.0;
}

// The pointer leads into report.channels, so the report must outlive its use. A channel that is
// there but empty counts as absent.
const ChannelReport* channelOf(const RunReport& report, RunChannel channel) {
    for (const ChannelReport& c : report.channels)
        if (c.channel == channel && !c.empty())
            return &c;
    return nullptr;
}

// The order here must be that of kNoiseTableFigures, since header() names the columns from that
// array. A null pointer gives as many empty cells, so the later columns of the row do not shift.
std::vector<std::string> figuresOf(const ChannelReport* c) {
    if (!c)
        return std::vector<std::string>(kNoiseTableFigures.size());
    return {fixed(c->sigmaVolts * 1e6, 3), fixed(c->ppVolts * 1e6, 3), fixed(c->effectiveBits, 2),
            fixed(c->noiseFreeBits, 2)};
}

// A quote inside a quoted cell is doubled: a"b becomes "a""b". Cells without a comma, quote or
// line end go out bare.
std::string csvCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// '&' is replaced in the same pass as the others, character by character, so the entities written
// here are not escaped again.
std::string htmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Rows of cells as an HTML table, the first row as heads.
std::string htmlTable(const std::vector<std::vector<std::string>>& rows, bool firstColumnHeads) {
    std::string out = "<table>\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += "<tr>";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const bool head = r == 0 || (firstColumnHeads && c == 0);
            out += head ? "<th>" : "<td>";
            out += htmlText(rows[r][c]);
            out += head ? "</th>" : "</td>";
        }
        out += "</tr>\n";
    }
    return out + "</table>\n";
}

} // namespace

std::string noiseTableChannelName(RunChannel channel) {
    switch (channel) {
    case RunChannel::Sar:
        return "sar";
    case RunChannel::Primary:
        return "primary";
    case RunChannel::Auxiliary:
        return "aux";
    }
    return {};
}

std::vector<RunChannel> NoiseTable::channels() const {
    std::vector<RunChannel> out;
    // The outer loop runs over the converters, which fixes their order whatever order the rows
    // come in. The break lists a converter once, at the first row that had it on.
    for (RunChannel c : {RunChannel::Sar, RunChannel::Primary, RunChannel::Auxiliary})
        for (const NoiseTableRow& row : rows) {
            const std::vector<RunChannel> on = row.run.channels();
            if (std::find(on.begin(), on.end(), c) != on.end()) {
                out.push_back(c);
                break;
            }
        }
    return out;
}

std::string NoiseTable::channelTitle(RunChannel channel) const {
    // The converter's title as the run report gives it, from a run that had it on.
    for (const NoiseTableRow& row : rows) {
        const RunReport report = RunReport::of(row.run);
        if (const ChannelReport* r = channelOf(report, channel))
            return r->title;
    }
    return {};
}

std::vector<std::string> NoiseTable::header() const {
    std::vector<std::string> h = settings;
    for (const char* name : {"file", "samples", "update_rate_hz"})
        h.emplace_back(name);
    for (RunChannel c : channels())
        for (const NoiseTableFigure& figure : kNoiseTableFigures)
            h.push_back(noiseTableChannelName(c) + "_" + std::string(figure.column));
    return h;
}

std::vector<std::vector<std::string>> NoiseTable::cells() const {
    const std::vector<RunChannel> shown = channels();
    std::vector<std::vector<std::string>> out;
    for (const NoiseTableRow& row : rows) {
        const RunReport report = RunReport::of(row.run);
        std::vector<std::string> cells = row.values;
        // Fills up or cuts the row's values to one per setting, so that the file name always lands
        // in the column after the settings.
        cells.resize(settings.size());
        cells.push_back(row.file);
        cells.push_back(std::to_string(row.run.received()));
        cells.push_back(rateText(updateRateHz(row.run)));
        for (RunChannel c : shown)
            for (std::string& figure : figuresOf(channelOf(report, c)))
                cells.push_back(std::move(figure));
        out.push_back(std::move(cells));
    }
    return out;
}

std::string NoiseTable::csv() const {
    // The header goes through the same path as the rows, so setting names with a comma are quoted
    // too.
    std::string out;
    auto line = [&out](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out += ',';
            out += csvCell(cells[i]);
        }
        out += '\n';
    };
    line(header());
    for (const auto& row : cells())
        line(row);
    return out;
}

std::vector<std::vector<std::string>> NoiseTable::datasheet(RunChannel channel,
                                                            const std::string& figure) const {
    const std::vector<std::string> h = header();
    // The column is looked up by its full name, such as primary_rms_uv. An unknown figure or a
    // converter without columns gives an empty sheet.
    const auto column =
        std::find(h.begin(), h.end(), noiseTableChannelName(channel) + "_" + figure);
    if (column == h.end() || settings.empty())
        return {};
    const std::size_t at = std::size_t(column - h.begin());
    // Values in the order they first ran.
    auto valuesOf = [this](std::size_t setting) {
        std::vector<std::string> values;
        for (const NoiseTableRow& row : rows)
            if (setting < row.values.size() &&
                std::find(values.begin(), values.end(), row.values[setting]) == values.end())
                values.push_back(row.values[setting]);
        return values;
    };
    const std::vector<std::string> rowValues = valuesOf(0);
    const bool two = settings.size() >= 2;
    const std::vector<std::string> columnValues = two ? valuesOf(1) : std::vector<std::string>{""};

    std::vector<std::vector<std::string>> sheet;
    // With two settings the corner cell names both, the row setting before the backslash and the
    // column setting after it.
    std::vector<std::string> heads{two ? settings[0] + " \\ " + settings[1] : settings[0]};
    for (const std::string& v : columnValues)
        heads.push_back(two ? v : figure);
    sheet.push_back(heads);
    // Taken once ahead of the loops, because cells() makes a report for each row.
    const auto all = cells();
    for (const std::string& r : rowValues) {
        std::vector<std::string> line{r};
        for (const std::string& c : columnValues) {
            std::string cell;
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].values[0] == r && (!two || rows[i].values[1] == c))
                    cell = all[i][at];
            line.push_back(cell);
        }
        sheet.push_back(line);
    }
    return sheet;
}

std::string NoiseTable::html(const std::string& title) const {
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                      htmlText(title) +
                      "</title>\n<style>table{border-collapse:collapse;margin-bottom:1em}"
                      "td,th{border:1px solid #999;padding:2px 6px;text-align:right}"
                      "</style></head>\n<body>\n<h1>" +
                      htmlText(title) + "</h1>\n";
    // The datasheet form needs one setting for the rows and one for the columns; with fewer, the
    // page holds just the table of runs.
    if (settings.size() >= 2)
        for (RunChannel c : channels()) {
            const std::string title = channelTitle(c);
            // The two bytes are the UTF-8 form of the micro sign, matching the charset the page
            // declares.
            out += "<h2>" + htmlText(title) + ": RMS noise (\xC2\xB5V)</h2>\n";
            out += htmlTable(datasheet(c, "rms_uv"), true);
            out += "<h2>" + htmlText(title) + ": noise-free resolution (bits)</h2>\n";
            out += htmlTable(datasheet(c, "noise_free_bits"), true);
        }
    std::vector<std::vector<std::string>> all{header()};
    for (auto& row : cells())
        all.push_back(std::move(row));
    out += "<h2>Runs</h2>\n" + htmlTable(all, false);
    return out + "</body></html>\n";
}
