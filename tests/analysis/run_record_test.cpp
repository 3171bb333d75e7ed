/*
 * Checks the records of measurement runs: how a channel's stored codes become volts, how a run's
 * date and time is written and recognised, which faults make a record no run, and which channels
 * and family it has. Records come from sarRun and sdRun, sound as built, and a test then changes
 * the fields it is about. The larger tests are tables walked by one loop, with SCOPED_TRACE naming
 * the row that failed. The tests share no state, so their order does not matter.
 */
#include "analysis/core/ChannelScale.h"
#include "analysis/core/RunRecordFault.h"
#include "run/core/RunRecord.h"

#include "analysis/run_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace run_fixtures;

// The volts of a code for every kind of channel: SAR 0 .. Vref over 4096 codes; sigma-delta FS
// over the stored codes, counted from mid-scale when bipolar.
TEST(RunRecordScale, VoltsOfACode) {
    // One step of a 24-bit code over FS 2.56 V, about 0.15 microvolts. The bipolar top code lies
    // one such step below +1.28 V, because 0xFFFFFF is one short of the full 2^24.
    const double lsb24 = 2.56 / 16777216.0;
    RunRecord external = sarRun({});
    // The reference text stays "Internal" here; the expected 0.825 V for code 1024 (1024 / 4096 *
    // 3.3) must come out all the same.
    external.sar.referenceIndex = 1;
    external.sar.vref = "3.3";
    RunRecord noNumber = external;
    // Vref text without a number leaves nothing to scale by, and the row below expects 0 V even
    // for code 4000.
    noNumber.sar.vref = "ext";

    // With a count of 0 neither function is called, but passing the second one is what switches
    // the auxiliary converter on.
    RunRecord d2 = sdRun(
        "RKT70D2", 0, [](int) { return 0; }, [](int) { return 0; });
    RunRecord d2Unipolar = d2;
    d2Unipolar.sd.primary.modeIndex = 1;
    // Bipolar FS 2.56 V spans both signs, so unipolar range 7 has 1.28 V and range 6 half of that.
    // Code 0x800000 is then half of 0.64 V, 0.32 V.
    d2Unipolar.sd.primary.rangeIndex = 6; // half the widest range: FS 0.64 V unipolar
    RunRecord f1Aux = sdRun(
        "RKT70F1", 0, [](int) { return 0; }, [](int) { return 0; });
    f1Aux.sd.aux.referenceIndex = 1;
    f1Aux.sd.aux.modeIndex = 1;
    f1Aux.sd.vref = "2.048V";

    // A channel of a record, a code and the scale expected for it. The two widths differ for
    // RKT70F3: bits is 16, while codeBits is 24 and sets the size of a step.
    struct Case {
        const char* name;
        RunRecord record;
        RunChannel channel;
        std::int64_t code;
        double volts;
        int bits;
        int codeBits;
    };
    // Bipolar rows follow (code / 2^codeBits - 1/2) * FS: for RKT70D1, 0x8001 is one step above
    // mid-scale, 2.56 / 65536 V. Unipolar and SAR rows drop the half: 2048 / 4096 * 2.5 V gives
    // 1.25 V.
    const Case cases[] = {
        {"SAR internal, mid-scale", sarRun({}), RunChannel::Sar, 2048, 1.25, 12, 12},
        {"SAR internal, top code", sarRun({}), RunChannel::Sar, 4095, 2.5 * 4095 / 4096, 12, 12},
        {"SAR external 3.3 V", external, RunChannel::Sar, 1024, 0.825, 12, 12},
        {"SAR external without a number", noNumber, RunChannel::Sar, 4000, 0.0, 12, 12},
        {"RKT70D2 bipolar, mid-scale is 0 V", d2, RunChannel::Primary, 0x800000, 0.0, 24, 24},
        {"RKT70D2 bipolar, code 0", d2, RunChannel::Primary, 0, -1.28, 24, 24},
        {"RKT70D2 bipolar, top code", d2, RunChannel::Primary, 0xFFFFFF, 1.28 - lsb24, 24, 24},
        {"RKT70D2 unipolar, range 6", d2Unipolar, RunChannel::Primary, 0x800000, 0.32, 24, 24},
        {"RKT70D1 16-bit codes", sdRun("RKT70D1", 0, [](int) { return 0; }), RunChannel::Primary,
         0x8001, 2.56 / 65536, 16, 16},
        {"RKT70F3, 16 bits in three-byte codes", sdRun("RKT70F3", 0, [](int) { return 0; }),
         RunChannel::Primary, 0x800001, lsb24, 16, 24},
        {"RKT70D2 auxiliary, bipolar internal", d2, RunChannel::Auxiliary, 0, -1.25, 16, 16},
        {"RKT70F1 auxiliary, 24 bits unipolar external", f1Aux, RunChannel::Auxiliary, 0x800000,
         1.024, 24, 24},
    };
    // A window with a decimal comma reads "3,3" as 3.3 V, as it read it for its own figures; one
    // with a point reads it up to the comma.
    RunRecord comma = external;
    comma.sar.vref = "3,3";
    comma.decimalPoint = ',';
    RunRecord point = comma;
    // The same text now yields 3 V, so code 1024 is worth 1024 / 4096 * 3 = 0.75 V instead of
    // 0.825 V.
    point.decimalPoint = '.';
    RunRecord sdComma = f1Aux;
    sdComma.sd.vref = "2,048V";
    sdComma.decimalPoint = ',';
    const Case more[] = {
        {"SAR external 3,3 V of a comma window", comma, RunChannel::Sar, 1024, 0.825, 12, 12},
        {"SAR external 3,3 V of a point window", point, RunChannel::Sar, 1024, 0.75, 12, 12},
        {"RKT70F1 auxiliary, 2,048 V of a comma window", sdComma, RunChannel::Auxiliary, 0x800000,
         1.024, 24, 24},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(more), std::end(more));
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        const ChannelScale s = channelScale(c.record, c.channel);
        // The tolerance only absorbs rounding: it is far below the smallest step in the table,
        // about 1.5e-7 V, so a code off by one still fails.
        EXPECT_NEAR(s.volts(c.code), c.volts, 1e-15);
        EXPECT_EQ(s.bits, c.bits);
        EXPECT_EQ(s.codeBits, c.codeBits);
    }
    // The highest code is 2^codeBits - 1, here for 12 and 16 bits.
    EXPECT_EQ(channelScale(sarRun({}), RunChannel::Sar).maxCode, 0xFFF);
    EXPECT_EQ(channelScale(d2, RunChannel::Auxiliary).maxCode, 0xFFFF);
}

// The offset is in minutes east of UTC. The text shows the local time followed by the offset, so
// -330 turns 19:14:39 into 13:44:39-05:30; without an offset the time is UTC and ends in Z.
TEST(RunRecordDateTime, WrittenAndRecognised) {
    using namespace std::chrono;
    const sys_seconds when =
        sys_days(year(2026) / December / 18) + hours(19) + minutes(14) + seconds(39);
    EXPECT_EQ(runDateTimeText(when), "2026-12-18T19:14:39Z");
    EXPECT_EQ(runDateTimeText(when, 60), "2026-12-18T20:14:39+01:00");
    EXPECT_EQ(runDateTimeText(when, -330), "2026-12-18T13:44:39-05:30");
    // Local midnight crosses into the next day, and into the next year.
    EXPECT_EQ(runDateTimeText(sys_days(year(2026) / December / 31) + hours(23), 120),
              "2027-01-01T01:00:00+02:00");

    // Without an offset: a local time as earlier versions wrote it.
    for (const char* good : {"2026-12-18T19:14:39Z", "2026-12-18T20:14:39+01:00",
                             "1999-01-01T00:00:60-12:00", "2026-12-18T19:14:39"})
        EXPECT_TRUE(isRunDateTime(good)) << good;
    // Each text breaks the form in its own way: empty, no time, a space for the T, month 13, hour
    // 24, a one-digit second, a cut-off offset, a trailing character, a letter in the month.
    for (const char* bad : {"", "2026-12-18", "2026-12-18 19:14:39Z", "2026-13-18T19:14:39Z",
                            "2026-12-18T24:14:39Z", "2026-12-18T19:14:3", "2026-12-18T19:14:39+1",
                            "2026-12-18T19:14:39+01:00x", "2026-1a-18T19:14:39Z"})
        EXPECT_FALSE(isRunDateTime(bad)) << bad;
}

// What keeps a record from being a run, each fault named.
TEST(RunRecordFault, EachFaultIsNamed) {
    struct Case {
        const char* name;
        // Applied to a fresh sound run of four samples, so the fault expected is the one this
        // change brings in.
        std::function<void(RunRecord&)> change;
        /// Nothing for a sound run.
        const char* fault;
        // Picks the run the change starts from: RKT70C2 when false, RKT70D1 with both converters
        // on when true.
        bool sigmaDelta = false;
    };
    // Only one fault is reported, so the order of the checks shows in the texts. With samplePasses
    // at 3 the last index, 3, is out of range too, yet the surplus of samples is what gets named.
    // Per-sample faults name the sample by its index field, not its place in the list: samples[3]
    // with index 4 is "sample 4".
    const Case cases[] = {
        {"a sound run", [](RunRecord&) {}, nullptr},
        {"a sound sigma-delta run", [](RunRecord&) {}, nullptr, true},
        {"an unknown model", [](RunRecord& r) { r.model = "RKT70Z9"; },
         "the model \"RKT70Z9\" is not one this program knows"},
        {"a model of the other family", [](RunRecord& r) { r.model = "RKT70D2"; },
         "the model RKT70D2 is not of the family the run names"},
        {"no date", [](RunRecord& r) { r.dateTime.clear(); },
         "the date and time \"\" is not of the form 2026-12-18T19:14:39Z"},
        {"more passes than a SAR run takes", [](RunRecord& r) { r.samplePasses = 10100; },
         "the run went through 10100 sample positions; a run of RKT70C2 takes 0 .. 10000"},
        {"indices out of order", [](RunRecord& r) { r.samples[2].index = 1; },
         "sample 1: its index does not follow index 1"},
        {"an index past the passes", [](RunRecord& r) { r.samples[3].index = 4; },
         "sample 4: its index is not below the 4 sample positions of the run"},
        {"more samples than positions", [](RunRecord& r) { r.samplePasses = 3; },
         "more samples than sample positions"},
        {"a code beyond 12 bits",
         [](RunRecord& r) { r.samples[0].primary = r.samples[0].primary24 = 0x1000; },
         "sample 0: the code 4096 is outside 0 .. 4095"},
        {"a negative count asked", [](RunRecord& r) { r.samplesAsked = -1; },
         "the run asked for -1 samples; a run of RKT70C2 asks for 0 .. 10000"},
        {"more asked than a sigma-delta run takes", [](RunRecord& r) { r.samplesAsked = 2001; },
         "the run asked for 2001 samples; a run of RKT70D1 asks for 0 .. 2000", true},
        {"a Vref beyond a double, with the internal reference too",
         [](RunRecord& r) { r.sar.vref = "1e999"; },
         "the Vref text \"1e999\" reads as no finite number of volts"},
        {"a separator other than . or ,", [](RunRecord& r) { r.decimalPoint = ';'; },
         "a decimal separator \";\" other than . or ,"},
        {"a range position past the list", [](RunRecord& r) { r.sd.primary.rangeIndex = 8; },
         "a primary range position 8 outside the range list (-1 .. 7)", true},
        {"a clock divider past CD 3", [](RunRecord& r) { r.sd.clockDivider = -1; },
         "a clock divider of -1 (CD is 0 .. 3)", true},
        {"an auxiliary code with the converter off", [](RunRecord& r) { r.sd.aux.on = false; },
         "sample 0: an auxiliary code of a converter that was off", true},
        {"a three-byte value that is not the 16-bit code's",
         [](RunRecord& r) {
             r.model = "RKT70E2";
             // Every primary code of this run is 0x7FFF (0x7FFF00 + i without its low byte). One
             // more, shifted back up, is 0x800000 = 8388608, whose upper 16 bits no longer match
             // 32767.
             r.samples[1].primary24 = (r.samples[1].primary + 1) << 8;
         },
         "sample 1: the three-byte primary value 8388608 does not begin with the primary code "
         "32767",
         true},
        {"a coding of 2", [](RunRecord& r) { r.sd.primary.modeIndex = 2; },
         "a coding other than bipolar (0) or unipolar (1)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so no change carries over to the next. The auxiliary codes
        // start at 0x7F00 and are never 0, which the row that switches that converter off relies
        // on.
        RunRecord r = c.sigmaDelta ? sdRun(
                                         "RKT70D1", 4, [](int i) { return 0x7FFF00 + i; },
                                         [](int i) { return 0x7F00 + i; })
                                   : sarRun({2048, 2049, 2050, 2051});
        c.change(r);
        // The whole message is compared, so rewording a fault in runRecordFault means changing its
        // row here as well.
        EXPECT_EQ(runRecordFault(r),
                  c.fault ? std::optional<RunError>(RunError{c.fault}) : std::nullopt);
    }
}

// Channels are listed with the primary before the auxiliary, and a converter that is off is left
// out even though the samples still have a field for it.
TEST(RunRecordChannels, FollowTheConvertersThatWereOn) {
    EXPECT_EQ(sarRun({1}).channels(), std::vector<RunChannel>{RunChannel::Sar});
    RunRecord sd = sdRun(
        "RKT70F1", 1, [](int) { return 0; }, [](int) { return 0; });
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(sd.channels(), (std::vector<RunChannel>{RunChannel::Primary, RunChannel::Auxiliary}));
    sd.sd.primary.on = false;
    EXPECT_EQ(sd.channels(), std::vector<RunChannel>{RunChannel::Auxiliary});
    EXPECT_EQ(runFamilyOf("RKT70A1"), RunFamily::Sar);
    EXPECT_EQ(runFamilyOf("RKT70F3"), RunFamily::SigmaDelta);
    // Model names are matched with their case, and a name that is not known gives no family rather
    // than a default one.
    EXPECT_EQ(runFamilyOf("rkt70f3"), std::nullopt);
}
