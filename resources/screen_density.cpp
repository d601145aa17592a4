/*
 * Decides, on X11 only, whether the screen's DPI lies close enough to a whole multiple of kBaseDpi
 * to be drawn at exactly that factor, and if so sets QT_FONT_DPI. chooseScreenScale gives up when
 * the user has set any Qt scaling variable, when the platform is not X11, or when no display is
 * named. Otherwise readXScreenDpi asks the X server for Xft.dpi in the root window's resources,
 * falls back to the screen's physical width, and chooseScale rounds the result. Every DPI source
 * passes through sane, which rejects values outside kMinDpi..kMaxDpi.
 */
#include "resources/screen_density.h"

#include <QList>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef KX_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace kx
{

namespace
{
bool sane(double dpi)
{
    return std::isfinite(dpi) && dpi >= kMinDpi && dpi <= kMaxDpi;
}
} // namespace

ScaleChoice chooseScale(double dpi)
{
    if (!sane(dpi))
        return {};
    const double raw = dpi / kBaseDpi;
    // The floor of 1 makes a raw value of 0.6 compare against 1, never against 0. The tolerance
    // grows with the factor, so the gap allowed at 2 is twice the gap allowed at 1.
    const double whole = std::max(1.0, std::round(raw));
    // Example: a raw value of 1.04 rounds to 1 and is taken as 1 when 0.04 ≤ kNearWhole. A raw
    // value of 1.5 is 0.5 away from 2 and stays 1.5, with font DPI 0, unless kNearWhole reaches
    // 0.25.
    if (std::abs(raw - whole) <= kNearWhole * whole)
        return {whole, int(whole * kBaseDpi)};
    // A font DPI of 0 tells chooseScreenScale to leave QT_FONT_DPI unset.
    return {raw, 0};
}

std::optional<double> parseDpi(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // C locale, the whole text: "96abc", "0x60" and "" are not numbers.
    const double value = t.toDouble(&ok);
    if (!ok || !sane(value))
        return std::nullopt;
    return value;
}

std::optional<double> xftDpi(const QByteArray &resources)
{
    std::optional<double> dpi;
    bool named = false;
    for (const QByteArray &line : resources.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "Xft.dpi")
            continue;
        named = true;
        dpi = parseDpi(line.mid(colon + 1));
    }
    // When several Xft.dpi lines appear, the last one decides, so a malformed last line gives no
    // value even after a good one.
    return named ? dpi : std::nullopt;
}

std::optional<double> physicalDpi(int pixels, int millimetres)
{
    if (pixels <= 0 || millimetres <= 0)
        return std::nullopt;
    // Example: 1920 pixels across 508 mm gives 1920 × 25.4 / 508 = 96.
    const double dpi = pixels * 25.4 / millimetres;
    return sane(dpi) ? std::optional<double>(dpi) : std::nullopt;
}

bool runsOnX11(int argc, const char *const *argv, const QByteArray &envPlatform, const QByteArray &sessionType)
{
    QByteArray platform = envPlatform;
    // A later -platform argument overrides an earlier one and QT_QPA_PLATFORM. A trailing
    // -platform with no value is ignored.
    for (int i = 1; i < argc && argv[i]; ++i) {
        const QByteArray a = argv[i];
        if (a == "-platform" || a == "--platform") {
            if (i + 1 < argc && argv[i + 1])
                platform = argv[++i];
        } else if (a.startsWith("-platform=") || a.startsWith("--platform=")) {
            platform = a.mid(a.indexOf('=') + 1);
        }
    }
    // "xcb" or "xcb:option=value".
    if (!platform.isEmpty())
        return platform == "xcb" || platform.startsWith("xcb:");
    // With no platform named, any session type other than "wayland", including an unset one,
    // counts as X11.
    return sessionType != "wayland";
}

std::optional<double> readXScreenDpi(const char *display)
{
#ifdef KX_HAVE_XCB
    int preferred = 0;
    xcb_connection_t *c = xcb_connect(display, &preferred);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return std::nullopt;
    }
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // `preferred` is the screen number xcb_connect parsed from the display name. The iterator
    // stops early if the server has fewer screens, and then no DPI is read.
    for (int i = 0; i < preferred && it.rem > 0; ++i)
        xcb_screen_next(&it);
    std::optional<double> dpi;
    if (it.rem > 0 && it.data) {
        const xcb_screen_t *screen = it.data;
        // At most 64 kB of resources: a desktop's are a few hundred bytes.
        xcb_get_property_cookie_t cookie =
            xcb_get_property(c, false, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
        if (xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr)) {
            if (reply->format == 8 && reply->type == XCB_ATOM_STRING) {
                const int length = xcb_get_property_value_length(reply);
                dpi = xftDpi(QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), length));
            }
            std::free(reply);
        }
        // The physical size is used when Xft.dpi is absent, malformed or out of range.
        if (!dpi)
            dpi = physicalDpi(screen->width_in_pixels, screen->width_in_millimeters);
    }
    xcb_disconnect(c);
    return dpi;
#else
    Q_UNUSED(display)
    return std::nullopt;
#endif
}

ScaleChoice chooseScreenScale(int argc, const char *const *argv)
{
    static const char *const userSettings[] = {"QT_FONT_DPI",
                                               "QT_SCREEN_SCALE_FACTORS",
                                               "QT_AUTO_SCREEN_SCALE_FACTOR",
                                               "QT_ENABLE_HIGHDPI_SCALING",
                                               "QT_SCALE_FACTOR_ROUNDING_POLICY",
                                               "QT_USE_PHYSICAL_DPI"};
    // Any of these variables means the user has chosen the scaling, so nothing is changed.
    for (const char *name : userSettings) {
        if (qEnvironmentVariableIsSet(name))
            return {};
    }
    if (!runsOnX11(argc, argv, qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE")))
        return {};
    // The X display Qt will open: -display in argv, else $DISPLAY.
    QByteArray display;
    // The last -display argument wins. The i + 1 < argc bound skips a trailing -display that has
    // no value.
    for (int i = 1; i + 1 < argc && argv[i]; ++i) {
        if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0)
            display = argv[i + 1];
    }
    // Without any display name, no X connection is attempted.
    if (display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    const std::optional<double> dpi = readXScreenDpi(display.isEmpty() ? nullptr : display.constData());
    if (!dpi)
        return {};
    const ScaleChoice choice = chooseScale(*dpi);
    // QT_FONT_DPI is set only for a whole-factor choice, at that factor times kBaseDpi.
    if (choice.fontDpi > 0)
        qputenv("QT_FONT_DPI", QByteArray::number(choice.fontDpi));
    return choice;
}

} // namespace kx
