// What choosing an output role loads into the channel's crossovers, and how
// the roles are laid out in the role menus. Plain data, no widgets.
#pragma once

#include "edit/crossover_rules.h"
#include "model/captions.h"

#include <array>

namespace kx {

// "Subwoofer": several channels may hold it, like off.
constexpr int kRoleSingleSub = 18;

// One crossover side of a preset. When `set` is false the side keeps what the
// channel had. A slope of -1 keeps the channel's slope.
struct FilterPreset {
    bool set = false;
    int freq = 0;   // Hz
    int off = 0;    // bypass flag: 0 filter in circuit, 1 switched off
    int slope = -1; // slope code, 3 = -24 dB/oct
};

struct RolePreset {
    FilterPreset hpf, lpf;
};

// Preset of role code `role` on output channel index ch (0..9). Codes above
// 28 and off (28) leave both sides as they are.
RolePreset rolePreset(int role, int ch);

// Stores role `role`'s preset into channel ch's crossovers through
// storeCrossover, high-pass first, each sent as it is stored.
void storeRolePreset(ConsoleCore &core, ResponseMath &response, int ch, int role);

// The role menu: eight submenus, then the off item at the top level.
struct RoleGroup {
    const char *titleCN, *titleEN;
    int count;                 // items 1..4
    std::array<int, 4> roles;  // role code of each item
};
constexpr int kRoleGroups = 8;
extern const std::array<RoleGroup, kRoleGroups> kRoleMenu;

// Item text of role code `role` inside its submenu, in either language (UTF-8).
const char *roleItemText(int role, bool english);

} // namespace kx
