#pragma once

#include "analysis/core/NoiseTable.h"
#include "analysis/document/ReportDocument.h"
#include "run/core/RunRecord.h"

#include <QString>

#include <optional>

/// The noise table of a sweep as a document and as the files of a sweep's folder, for moth-cli
/// sweep and the noise-table window alike.
namespace NoiseTableDocument {

/// "Noise table: RKT70F1", the model of the table's first run (the heading of the document and
/// the title of noise-table.html); "Noise table" while the table has no run.
QString title(const NoiseTable& table);

/// The table as a document (ReportDocument::write gives its PDF or HTML): the settings varied
/// and the runs made; per converter each of the four figures as a datasheet prints it (rows the
/// first setting's values, columns the second's), then the runs one a row.
ReportDocument::Content content(const NoiseTable& table);

/// The names of the table's files in a sweep's folder.
inline constexpr const char* kCsvName = "noise-table.csv";
inline constexpr const char* kHtmlName = "noise-table.html";

/// Writes noise-table.csv (NoiseTable::csv) and noise-table.html (NoiseTable::html) into the
/// folder, each through a temporary file, so that a table is never left half written. Returns
/// what went wrong ("PATH: reason"), or nothing when both were written.
std::optional<RunError> writeFiles(const QString& folder, const NoiseTable& table);

} // namespace NoiseTableDocument
