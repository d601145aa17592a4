// The screen factor on X11, chosen before the application object exists.
//
// Qt takes an X screen's factor from its DPI divided by 96: the Xft.dpi
// resource a desktop sets (120 at 125 %, 144 at 150 %), else the screen's
// pixels over its size in millimetres. The console keeps fractional factors
// as they are (kxEnableHighDpi), so a screen that reports a little more than
// 96 DPI (Xvfb: 100, many monitors without Xft.dpi: 97 to 101) ran at 1.04;
// every picture then came from its 2x copy, scaled down, and fonts and lines
// fell between pixels. A DPI within a few per cent of a whole multiple of 96
// is taken as that multiple here; 125, 150 and 175 % stay as they are.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace kx
{

// The DPI of a screen at 100 %.
constexpr double kBaseDpi = 96.0;
// DPI outside this range is not believed (an Xft.dpi of 0, -1 or 1e9, a
// screen that gives its size as 1 mm): 0.5x to 10x.
constexpr double kMinDpi = 48.0;
constexpr double kMaxDpi = 960.0;
// How far (relative) a factor may lie from a whole number and still be
// taken as that number: 100 DPI (1.042) and 200 DPI (2.083) are whole,
// 101 DPI (1.052) and 110 % (105.6 DPI) are not.
constexpr double kNearWhole = 0.05;

struct ScaleChoice {
    // The factor the screen is drawn at.
    double factor = 1.0;
    // The DPI to name to the toolkit (QT_FONT_DPI) so that it takes the
    // whole factor and measures fonts at 96 per logical inch; 0 where the
    // toolkit is left to its own reading (a fractional factor).
    int fontDpi = 0;
};

// The factor for a screen of `dpi`: dpi / 96, whole when it lies within
// kNearWhole of a whole number. A DPI that is not finite or lies outside
// kMinDpi .. kMaxDpi gives factor 1 and names nothing.
ScaleChoice chooseScale(double dpi);

// A DPI written as text (an X resource's value, an environment variable):
// a finite decimal number within kMinDpi .. kMaxDpi, white space around it
// allowed; anything else is no DPI.
std::optional<double> parseDpi(const QByteArray &text);

// The Xft.dpi resource out of the root window's RESOURCE_MANAGER text
// ("Xft.dpi:\t120\n" among other resources), when present and a sane DPI.
// Where it is named twice the last one counts, as for the X resource manager.
std::optional<double> xftDpi(const QByteArray &resources);

// A screen's horizontal DPI from its width in pixels and millimetres, as Qt
// reckons it without Xft.dpi; no DPI when the size is missing or not sane.
std::optional<double> physicalDpi(int pixels, int millimetres);

// Whether the toolkit will run on X11: the platform named by -platform /
// --platform in argv, else by `envPlatform` (QT_QPA_PLATFORM), is xcb; with
// none named, X11 unless `sessionType` (XDG_SESSION_TYPE) is "wayland".
bool runsOnX11(int argc, const char *const *argv, const QByteArray &envPlatform, const QByteArray &sessionType);

// The DPI Qt will read for the default screen of the X display `display`
// (null: $DISPLAY): Xft.dpi, else the physical size. No DPI when there is no
// X server or neither is sane. Connects to the server and leaves again.
std::optional<double> readXScreenDpi(const char *display);

// Chooses the screen factor before the application object exists: on X11,
// where the user has set none of QT_FONT_DPI, QT_SCREEN_SCALE_FACTORS,
// QT_AUTO_SCREEN_SCALE_FACTOR, QT_ENABLE_HIGHDPI_SCALING,
// QT_SCALE_FACTOR_ROUNDING_POLICY or QT_USE_PHYSICAL_DPI, reads the screen's
// DPI and, when it is near a whole multiple of 96, names that multiple in
// QT_FONT_DPI. QT_SCALE_FACTOR still multiplies the result. Other platforms
// (offscreen, Wayland) are left as they are. Returns the choice made.
ScaleChoice chooseScreenScale(int argc, const char *const *argv);

} // namespace kx
