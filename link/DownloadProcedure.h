#pragma once

#include <QString>

/// What the runs share with the download when the port will not open.
namespace DownloadProcedure {

/// The serial control's message for its last failed opening (see
/// SerialControl::openFailureMessage).
QString portOpenFailureMessage();

} // namespace DownloadProcedure
