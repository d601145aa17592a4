// The console's picture bundle (":/PNG/...", ":/qt/etc/qt.conf") and the
// font substitutions its forms rely on.
#pragma once

// Registers the bundle with the resource system. Safe before the application
// object exists; call it first thing in main() so that ":/qt/etc/qt.conf" is
// in place when the platform plugin reads its arguments. Where TZ is unset it
// names the system's zone file in it, so local time (asked at every picture
// load of a style sheet) is read once, not at each load. The pixmap cache
// gets 64 MB (a 2x window background is 14 MB decoded) as the application
// object is built: the cache ignores a limit set before.
void kxInitResources();

// Maps the families the forms name ("微软雅黑", "微软雅黑 Light", "Arial",
// "Agency FB") to installed fonts when a family is missing, as on Linux: the
// Chinese families to a CJK sans, Arial to a metric-compatible sans, Agency FB
// to a condensed sans. Needs the application object (font database).
void kxRegisterFonts();

#include <QtGlobal>

class QPixmap;
class QString;
class QWidget;

// High-density screens (4K laptops, desktops at 125 .. 200 %): the window
// is laid out in logical pixels and drawn at the screen's factor, unrounded
// (1.25 stays 1.25), pictures taken from their denser copies, fonts sized in
// logical pixels, so nothing moves or grows at any factor. On X11 a screen
// within a few per cent of a whole factor (Xvfb's 100 DPI, a monitor of 98
// DPI without Xft.dpi) is drawn at that whole factor (screen_density.h);
// `argc`/`argv` are main()'s, for -platform and -display. Call before the
// application object exists.
void kxEnableHighDpi(int argc = 0, const char *const *argv = nullptr);

// The bundle's picture `path` (":/PNG/Name.png") for a device pixel ratio:
// the nearest copy at or above it of "@1.5x", "@2x", "@3x" (the plain file at
// 1), with its ratio set, so it is drawn at its logical size.
QPixmap kxPicture(const QString &path, qreal devicePixelRatio);

// The window background `path` in `widget`'s palette, at the density of the
// screen the widget is on; kept in the widget's "kxBackground" property so
// kxFollowScreens can take it again.
void kxSetBackground(QWidget *widget, const QString &path);

// Makes every window (the main window and each dialog) follow a move to a
// screen of another factor: its style sheets' pictures and the backgrounds
// set by kxSetBackground are taken again at the new density (Qt keeps them at
// the density they were first taken at) and it is laid out again. Call once,
// after the application object exists.
void kxFollowScreens();
