#pragma once

#include "link/core/BootSteps.h"
#include "link/core/HexLines.h"

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

/// Erasing the chip and writing a firmware file into it.
namespace Download_Module {

/// Reads the firmware file at Path, once for the whole download: the check and
/// the write pass both work on this text. A file over 16 MB is not read.
HexLines::FileText ReadHexFile(const QString& Path);

/// Sends the erase command; succeeds when acknowledged.
BootSteps::StepResult EraseCode();

/// Checks every record of the file as read against HexSizeLimit. On the first
/// fault (a file too big to read counts as "Hex File too big", an unreadable
/// one as "Invalid Hex File") shows its message box and returns false.
bool CheckHexFile(const HexLines::FileText& File);

/// Sends one write packet per data record of the checked file text, each
/// acknowledged before the next, while DownloadOK holds; drives the main
/// window's progress bar. The rest of the file is still read after a refused
/// record. DownloadOK ends as the result's success; a failure tells which
/// record's exchange failed and why.
BootSteps::StepResult DownloadCode(std::string_view HexText);

/// Sends a bootloader command and waits up to 500 ms for exactly replyLength
/// bytes: discards input first, sends the message in one piece and judges what
/// came (see BootSteps::judgeReply). The reply stays in Reply when given.
BootSteps::StepResult sendCommand(BootSteps::Step step, const std::vector<std::uint8_t>& message,
                                  int replyLength, QByteArray* Reply = nullptr);

/// sendCommand for a packet answered by one byte, which must be the
/// acknowledge byte.
BootSteps::StepResult sendAcknowledgedPacket(BootSteps::Step step,
                                             const std::vector<std::uint8_t>& packet);

} // namespace Download_Module
