// Output roles: which loudspeaker an output channel drives, code 0..28
// (28 = off), and their captions in both languages.
#pragma once

#include <QString>
#include <array>

namespace kx {

constexpr int kRoleCount = 29;
constexpr int kRoleOff = 28;
constexpr int kRoleSingleSub = 18; // "Subwoofer": may be held by several channels, like off

// Captions by role code (UTF-8).
extern const std::array<const char *, kRoleCount> Role_Names_CN;
extern const std::array<const char *, kRoleCount> Role_Names_EN;

// Caption of a stored role code; a code above 28 (from the machine or a file)
// shows the caption of 28.
QString roleName(int code, bool english);

} // namespace kx
