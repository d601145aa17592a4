/*
 * Lists this computer's serial ports as PortCandidate records and picks the first free one whose
 * description is the adapter's, counting a port with the CH340 vendor and product pair as the
 * adapter whatever its driver reports.
 */
#include "link/adapter.h"

#include <QSerialPortInfo>

namespace kx {

QString effectiveDescription(const PortCandidate &port)
{
    if (port.vendorId == kCh340Vendor && port.productId == kCh340Product)
        return QString::fromLatin1(kAdapterDescription);
    return port.description;
}

QString chooseAdapter(const QList<PortCandidate> &ports)
{
    for (const PortCandidate &p : ports)
        if (effectiveDescription(p) == QLatin1String(kAdapterDescription) && !p.busy)
            return p.portName;
    return QString();
}

QList<PortCandidate> systemPorts(const QString &forcedPort)
{
    QList<PortCandidate> list;
    // The forced port goes first so chooseAdapter prefers it; if the system also lists that port,
    // it appears again below with its own description.
    if (!forcedPort.isEmpty()) {
        PortCandidate forced;
        forced.portName = forcedPort;
        forced.description = QString::fromLatin1(kAdapterDescription);
        forced.busy = QSerialPortInfo(forcedPort).isBusy();
        list << forced;
    }
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        PortCandidate p;
        p.portName = info.portName();
        p.description = info.description();
        // A port without identifiers gets 0, which never equals the CH340 pair, so only its
        // description can make it match.
        p.vendorId = info.hasVendorIdentifier() ? info.vendorIdentifier() : 0;
        p.productId = info.hasProductIdentifier() ? info.productIdentifier() : 0;
        p.busy = info.isBusy();
        list << p;
    }
    return list;
}

} // namespace kx
