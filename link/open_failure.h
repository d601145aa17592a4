// What the console says when the adapter's port does not open.
#pragma once

#include <QSerialPort>
#include <QString>

namespace kx {

// The udev rule the Linux package installs for the CH340 adapter; named in
// the permission message so the installer can check that it is there.
constexpr char kUdevRulePath[] = "/usr/lib/udev/rules.d/70-kestrix-ch340.rules";

// The notice for a failed open of `port`: the port and the system's reason
// (`errorString`), and, when the reason is a missing right to the device
// (QSerialPort::PermissionError), the two ways to get it: the package's udev
// rule (replug the adapter) or membership of the dialout group (log in
// again). Chinese text unless `english`.
QString openFailureText(QSerialPort::SerialPortError error, const QString &port, const QString &errorString,
                        bool english);

} // namespace kx
