#include "link/open_failure.h"

namespace kx {

QString openFailureText(QSerialPort::SerialPortError error, const QString &port, const QString &errorString,
                        bool english)
{
    QString text = english ? QStringLiteral("Cannot open port %1: %2").arg(port, errorString)
                           : QStringLiteral("无法打开串口 %1：%2").arg(port, errorString);
    if (error != QSerialPort::PermissionError)
        return text;
    // Qt reports a refused open (EACCES), an exclusive open by another program
    // (EBUSY) and a lock file it cannot take all as PermissionError, so the
    // advice names both causes, the common one (no right to the device) first.
    const QString rule = QString::fromLatin1(kUdevRulePath);
    if (english) {
        text += QStringLiteral(
                    "\n\nYour user may not use the adapter's serial device. Either:\n"
                    "- install the Kestrix Console package (its udev rule %1 gives the logged-in user "
                    "the CH340 adapter), then unplug the adapter and plug it in again; or\n"
                    "- add yourself to the dialout group: sudo usermod -aG dialout $USER, then log out "
                    "and in again.\n"
                    "If another program has the adapter open, close it first.")
                    .arg(rule);
    } else {
        text += QStringLiteral(
                    "\n\n当前用户没有使用该串口设备的权限。可任选其一：\n"
                    "- 安装 Kestrix Console 软件包（其 udev 规则 %1 让已登录用户使用 CH340 适配器），"
                    "然后拔下适配器再重新插上；\n"
                    "- 把自己加入 dialout 组：sudo usermod -aG dialout $USER，然后注销并重新登录。\n"
                    "如果其他程序正在使用该适配器，请先关闭它。")
                    .arg(rule);
    }
    return text;
}

} // namespace kx
