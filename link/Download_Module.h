#pragma once

#include <QString>

#include <cstdint>
#include <vector>

/// Erasing the chip and writing a firmware file into it.
namespace Download_Module {

/// Sends the erase command; true when acknowledged.
bool EraseCode();

/// Checks every record of the HEX file at Path against HexSizeLimit. On the
/// first fault shows its message box and returns false.
bool CheckHexFile(const QString& Path);

/// Sends one write packet per data record of the file, each acknowledged before
/// the next, while DownloadOK holds; drives the main window's progress bar. The
/// rest of the file is still read after a refused record. Returns DownloadOK.
bool DownloadCode(const QString& Path);

/// Discards input, sends the packet and waits up to 500 ms for the one-byte
/// reply; true when it is the acknowledge byte.
bool sendAcknowledgedPacket(const std::vector<std::uint8_t>& packet);

} // namespace Download_Module
