// The console's picture bundle (":/PNG/...", ":/qt/etc/qt.conf") and the
// font substitutions its forms rely on.
#pragma once

// Registers the bundle with the resource system. Safe before the application
// object exists; call it first thing in main() so that ":/qt/etc/qt.conf" is
// in place when the platform plugin reads its arguments. Where TZ is unset it
// names the system's zone file in it, so local time (asked at every picture
// load of a style sheet) is read once, not at each load.
void kxInitResources();

// Maps the families the forms name ("微软雅黑", "微软雅黑 Light", "Arial",
// "Agency FB") to installed fonts when a family is missing, as on Linux: the
// Chinese families to a CJK sans, Arial to a metric-compatible sans, Agency FB
// to a condensed sans. Needs the application object (font database).
void kxRegisterFonts();
