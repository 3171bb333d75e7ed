#include "link/Reset_Module.h"

#include "link/MiscFunctions_Module.h"
#include "link/core/BootPackets.h"
#include "platform/SerialControl.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"

namespace Reset_Module {

namespace {
QByteArray bytes(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}
} // namespace

bool ResetDevice() {
    using namespace MiscFunctions_Module;
    DiscardInput();
    SendBytes(bytes(BootPackets::identifyMessage()));
    if (!WaitForBytes(BootPackets::kReplyTimeoutMs, BootPackets::kIdentifyReplyLength))
        return false;
    const QByteArray reply = Windows::MOTH().MSComm1().Input();
    const std::string text(reply.constData(), size_t(reply.size()));
    global::DeviceID = text.substr(0, BootPackets::kDeviceIdLength);
    global::ModelName = global::DeviceID.substr(0, 7);
    return true;
}

} // namespace Reset_Module
