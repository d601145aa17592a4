// Captions picked by a stored index: output-role names, crossover type and
// slope names. A stored index comes from the machine or a file, so every
// lookup clamps it before it reaches a table.
#pragma once

#include <QString>

namespace kx {

constexpr int kRoles = 29;   // output roles 0..28
constexpr int kRoleOff = 28; // "OFF" / "关闭"
constexpr int kFilterTypes = 3;
constexpr int kSlopes = 8;

// Role names by role code, UTF-8.
extern const char *const Role_Names_EN[kRoles];
extern const char *const Role_Names_CN[kRoles];

// Name of a role; a code outside 0..27 names the off role.
QString roleName(int role, bool english);
// "Butterworth", "Link", "Bessel" (English) or their Chinese names; a type
// above 2 reads as Bessel.
QString filterTypeName(int type, bool english);
// "-6dB/Oct" ... "-48dB/Oct" for slope 0..7; a slope above 7 reads as -48.
QString slopeName(int slope);
// "OFF" or "关闭".
QString filterOffName(bool english);
// What a crossover slope button shows: the off name when the filter is off,
// else the slope.
QString slopeCaption(int off, int slope, bool english);
// Side of the car of a role, from its Chinese name: 0 front left, 1 front
// right, 2 rear left, 3 rear right, 4 centre, -1 the rest (subwoofers,
// surround, off, and any code outside 0..28).
int positionClass(int role);

} // namespace kx
