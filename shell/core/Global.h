#pragma once

#include "run/core/SampleLimits.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// The program-wide variables through which the windows and the procedures
/// hand data to each other. All start at zero, empty or false; nothing is kept
/// between runs of the program.
namespace global {

// Current device and download.
inline std::string ModelName;
inline bool FxxModel = false;
inline std::string DeviceID;
inline bool DownloadOK = false;
inline int16_t HexSizeLimit = 0;

// Serial traffic and waiting.
inline std::vector<uint8_t> OutputBuffer;
inline bool TimerExpired = false;
inline bool StopRequested = false;

// Sigma-delta window settings.
inline int16_t PrimaryRangeIndex = 0;
inline bool SDWindowLoading = false;
inline int16_t ClockDivider = 0;
inline std::string SDSerialSettings;
/// Byte values of the last sigma-delta data packet, indices 1 to 6.
inline std::array<int32_t, 7> PacketBytes{};

// Results of the last acquisition. The sample arrays are never cleared: an
// element that a run does not write keeps the value of an earlier run.
inline int16_t SampleCount = 0;
/// SAR codes from index 1; index 0 is never written.
inline std::array<int16_t, kSarMaxSamples + 1> SarSamples{};
inline int16_t SarMaxCode = 0;
inline int16_t SarMinCode = 0;
/// SarReceived[j]: SarSamples[j] holds a code that the last SAR run received
/// (the array keeps older codes where a record or block of the run was lost).
inline std::array<bool, kSarMaxSamples + 1> SarReceived{};
inline std::array<int32_t, kSdMaxSamples + 1> PrimarySamples{};
inline std::array<int32_t, kSdMaxSamples + 1> PrimarySamples24{};
inline std::array<int32_t, kSdMaxSamples + 1> AuxSamples{};
/// Which passes of the last sigma-delta run brought their packet: element i is
/// true when sample i was received in that run, false when its wait timed out or
/// its packet was refused (its sample elements then hold an earlier run's code).
inline std::array<bool, kSdMaxSamples + 1> SdReceived{};
inline int32_t PrimaryMaxCode = 0;
inline int32_t PrimaryMinCode = 0;
inline int32_t AuxMaxCode = 0;
inline int32_t AuxMinCode = 0;

/// Puts every variable back to its start value (a new program run; tests).
void resetAll();

} // namespace global
