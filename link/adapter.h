// Finding the machine's USB serial adapter among the ports of the computer.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace kx {

// What the console needs to know of one serial port.
struct PortCandidate {
    QString portName;
    QString description;
    quint16 vendorId = 0;
    quint16 productId = 0;
    bool busy = false;
};

// The adapter's driver reports this description on the desktop the console
// was made for; it is matched exactly, case included.
constexpr char kAdapterDescription[] = "USB-SERIAL CH340";
// The same chip under a driver that reports another description.
constexpr quint16 kCh340Vendor = 0x1A86;
constexpr quint16 kCh340Product = 0x7523;

// The description the console matches for a port: the driver's own, or the
// adapter description for a CH340 whose driver words it differently.
QString effectiveDescription(const PortCandidate &port);

// The first port, in the order given, whose description is the adapter's and
// that is not busy; empty when there is none.
QString chooseAdapter(const QList<PortCandidate> &ports);

// The ports of this computer, with `forcedPort` (from --port, may be empty)
// put first as an adapter.
QList<PortCandidate> systemPorts(const QString &forcedPort);

using PortLister = std::function<QList<PortCandidate>()>;

} // namespace kx
