#pragma once

class SarWindow;

/// The SAR run behind the window's Run button: the configuration message,
/// the blocks of 100 samples with the live chart, the stop command, and the
/// analysis window at the end.
namespace SarAcquisition {

void run(SarWindow& window);

} // namespace SarAcquisition
