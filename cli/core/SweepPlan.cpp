/*
 * Parses each --vary text into a name with its values, then numbers the combinations from 0 and
 * decodes each number into one value per name. Every combination goes through acquireSettings, and
 * the first refusal ends the planning with that error. The plan is built in a local and moved into
 * the result only after its last run, so a caller gets either a whole plan or an error text, not a
 * shortened plan.
 */
#include "cli/core/SweepPlan.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Different texts can give the same word ("a/b" and "a_b" both give "a_b"), so the run number in
// front is what keeps the file names apart.
std::string fileWord(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '+' && c != '-')
            c = '_';
    return out;
}

struct Vary {
    std::string name;
    std::vector<std::string> values;
};

// Starts from one empty piece, so "" gives one empty value and "1,,2" gives "1", "" and "2"; the
// caller refuses a list by finding those empty pieces.
std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == at)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

} // namespace

SweepPlanResult sweepPlan(std::string_view model, const std::vector<std::string>& sets,
                          const std::vector<std::string>& varies, std::string_view samplesText) {
    SweepPlanResult result;
    if (varies.empty()) {
        result.error = "--vary NAME=V1,V2,... is required: a sweep varies at least one setting";
        return result;
    }
    std::vector<Vary> parsed;
    for (const std::string& text : varies) {
        const auto eq = text.find('=');
        Vary v;
        if (eq != std::string::npos) {
            v.name = text.substr(0, eq);
            v.values = split(text.substr(eq + 1), ',');
        }
        if (eq == std::string::npos || v.name.empty() ||
            std::any_of(v.values.begin(), v.values.end(),
                        [](const std::string& value) { return value.empty(); })) {
            result.error = "--vary takes NAME=V1,V2,... with no empty value, not \"" + text + "\"";
            return result;
        }
        for (const Vary& before : parsed)
            if (lower(before.name) == lower(v.name)) {
                result.error = "--vary names " + v.name + " twice";
                return result;
            }
        for (std::size_t i = 0; i < v.values.size(); ++i)
            if (std::find(v.values.begin(), v.values.begin() + long(i), v.values[i]) !=
                v.values.begin() + long(i)) {
                result.error = "--vary " + v.name + " lists " + v.values[i] + " twice";
                return result;
            }
        parsed.push_back(std::move(v));
    }

    SweepPlan plan;
    for (const Vary& v : parsed)
        plan.names.push_back(v.name);
    // Bounded so that a mistyped list cannot plan millions of runs, or overflow the count.
    std::size_t count = 1;
    // Each list holds at least one value, so the count never shrinks, and testing it after each
    // factor stops the product before it can grow far past the limit.
    for (const Vary& v : parsed) {
        count *= v.values.size();
        if (count > kMaxSweepRuns) {
            result.error =
                "the --vary lists make more than " + std::to_string(kMaxSweepRuns) + " runs";
            return result;
        }
    }
    // Padding to one width makes the names sort in run order: 12 runs give 01 to 12, 120 runs give
    // 001 to 120.
    const std::size_t digits = std::max<std::size_t>(2, std::to_string(count).size());
    // Counting through the combinations with the last setting fastest.
    for (std::size_t n = 0; n < count; ++n) {
        SweepRun run;
        std::vector<std::string> all = sets;
        std::size_t rest = n;
        std::vector<std::size_t> picks(parsed.size());
        // Reads n as a mixed-radix number from its last digit. With lists of 2 and 3 values, n = 4
        // gives 4 % 3 = 1 for the last setting, then rest = 1 and 1 % 2 = 1 for the first.
        for (std::size_t i = parsed.size(); i-- > 0;) {
            picks[i] = rest % parsed[i].values.size();
            rest /= parsed[i].values.size();
        }
        std::string number = std::to_string(n + 1);
        run.fileName = "run-" + std::string(digits - number.size(), '0') + number;
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            const std::string& value = parsed[i].values[picks[i]];
            run.values.push_back(value);
            all.push_back(parsed[i].name + "=" + value);
            run.fileName += "-" + fileWord(parsed[i].name) + "-" + fileWord(value);
        }
        run.fileName += ".csv";
        AcquireSettingsResult r = acquireSettings(model, all, samplesText);
        if (!r.settings) {
            result.error = r.error;
            return result;
        }
        run.settings = std::move(*r.settings);
        plan.runs.push_back(std::move(run));
    }
    result.plan = std::move(plan);
    return result;
}
