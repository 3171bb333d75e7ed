#pragma once

#include "run/core/RunRecord.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Run files: a run as CSV text that spreadsheets, pandas' read_csv(path, comment="#") and Python's
// csv module (past the '#' lines) read as it stands.
//
//   # program: MOTH
//   # version: 6.04
//   # format: 1
//   # date_time: 2026-12-18T19:14:39Z
//   # model: RKT70C2
//   # family: SAR
//   # line_speed_baud: 57600
//   # channel: ADC0                 (... every setting the analysis reads)
//   # interrupted_by: SIGINT        (only for a run that a signal ended: Ctrl+C, SIGTERM, SIGHUP)
//   # samples_asked: 4000
//   # sample_passes: 4000
//   # samples_received: 3900
//   # samples_missing: 100         (only where samples are missing)
//   index,primary_code,primary_volts
//   0,2048,1.25
//
// One row per sample received: its index in the run (from 0), the primary (or SAR) code in
// decimal and its volts; on RKT70D1 and RKT70E2, whose primary codes are 16 bits, also the
// three-byte value the RMS figures come from (primary_code_24bit); with the auxiliary converter
// on, aux_code and aux_volts. A sigma-delta run with its primary converter off has no primary
// columns; a converter whose switch was off when a sample came has empty fields in that row, and
// one switched off by the end of the run says primary_off_at_end: 1 (aux_off_at_end: 1), keys
// written only then. Numbers are written with '.' whatever the locale, volts as the shortest
// text that reads back to the same double.
//
// A setting text is written as it stands unless it would not survive as one line of ASCII text
// (a blank at either end, a control or non-ASCII character, a leading quote): then it is written
// in double quotes with \" \\ \t \n \r and \xHH escapes.
//
// Reading is strict about what this version writes and lenient about what a later one may add:
// keys it does not know are kept in the record (and written back), columns it does not know are
// skipped, comment lines without a key are remarks. Blank lines, CR LF line ends and a UTF-8
// byte-order mark are accepted, as spreadsheets write them.

/// Run files larger than this are refused unread: the largest run (10000 SAR samples) makes
/// about 300 kB, so 16 MiB leaves room for what later versions add while bounding the memory a
/// damaged or foreign file can take.
inline constexpr std::uintmax_t kMaxRunFileBytes = 16u * 1024u * 1024u;

/// The format this version writes and reads; a file of a higher format is refused.
inline constexpr int kRunFileFormat = 1;

/// Why a text is not a run file: the line (from 1) and what is wrong with it. Line 0 is a fault
/// of the file as a whole (unreadable, too large).
struct RunFileError {
    int line = 0;
    std::string message;
    /// "line 14: the primary code \"12x\" is not a whole number", or the message alone for
    /// line 0.
    std::string text() const;
    bool operator==(const RunFileError&) const = default;
};

/// The record of a run file, or the error that keeps the text from being one; never a part of a
/// record.
struct RunFileRead {
    std::optional<RunRecord> record;
    RunFileError error;
    bool ok() const { return record.has_value(); }
};

/// What keeps a record from being written as a run file (see runRecordFault; also extra keys
/// that would not read back as themselves), or nothing.
std::optional<RunError> runFileFault(const RunRecord& record);

/// The run file text of a record. The record must have no fault (runFileFault).
std::string runFileText(const RunRecord& record);

/// Reads a run file from its text.
RunFileRead readRunFileText(std::string_view text);

/// Reads a run file from disk: refuses anything but a regular file of at most kMaxRunFileBytes,
/// and a save's temporary file (isSaveTemporaryFile).
RunFileRead openRunFile(const std::filesystem::path& path);

/// How many temporary names a save tries beside its target: ".<name>.1.moth-save" to
/// ".<name>.16.moth-save" (for run.csv: ".run.csv.1.moth-save" ...), in that order.
inline constexpr int kSaveTemporaryNames = 16;

/// Whether the path names such a temporary file: the leftover of a save that was cut short,
/// which openRunFile refuses (its name is hidden and does not end in .csv, so a file dialog
/// for run files does not list it either).
bool isSaveTemporaryFile(const std::filesystem::path& path);

/// Writes the record to the path, through a temporary file beside it that replaces the path only
/// once it is complete, so a failed write leaves an earlier file as it was. The temporary file is
/// one the save creates itself: the first of the temporary names at which nothing exists (a file,
/// or a symlink that could lead the bytes elsewhere, is never opened). A file replaced keeps its
/// permission bits. Returns what went wrong, or nothing once the file is written.
std::optional<RunError> writeRunFile(const std::filesystem::path& path, const RunRecord& record);
