// Connection state of one console: what the connect sequence and the identity
// report leave behind.
#pragma once

#include <QString>
#include <cstdint>

namespace kx {

struct LinkSession {
    // 0 not connected; 1 port opened, identity asked or read-back running;
    // 2 synchronised (editors send only then).
    uint8_t Link_State = 0;
    QString Port_Name; // empty when no adapter was found
    QString Expected_Device_Name = QStringLiteral("Kestrix");
    uint8_t Machine_Password[6] = {};
    uint8_t Password_Lock = 0; // 1 when the machine reported a real password
    uint8_t Typed_Password[6] = {};
    uint8_t Identity_Stage = 0; // 1 after an accepted identity, 2 once its read-back ended
};

} // namespace kx
