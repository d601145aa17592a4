/*
 * Holds the caption of each of the 29 output role codes in two parallel tables, one per language,
 * and turns a stored code into a QString caption from the chosen table.
 */
#include "model/roles.h"

namespace kx {

const std::array<const char *, kRoleCount> Role_Names_CN = {
    "前左全频",   "前左高频",   "前左中频",   "前左低频",   "前右全频",   "前右高频",   "前右中频",   "前右低频",
    "后左全频",   "后左高频",   "后左中频",   "后左低频",   "后右全频",   "后右高频",   "后右中频",   "后右低频",
    "左超低",     "右超低",     "单通道超低", "中置",       "环绕左全频", "环绕左高频", "环绕左中频", "环绕左低频",
    "环绕右全频", "环绕右高频", "环绕右中频", "环绕右低频", "关闭",
};

const std::array<const char *, kRoleCount> Role_Names_EN = {
    "FL-FULL",   "FL-Tweeter",  "FL-Midrange", "FL-Woofer",   "FR-FULL",    "FR-Tweeter",  "FR-Midrange", "FR-Woofer",
    "RL-FULL",   "RL-Tweeter",  "RL-Midrange", "RL-Woofer",   "RR-FULL",    "RR-Tweeter",  "RR-Midrange", "RR-Woofer",
    "L-Subwoofer", "R-Subwoofer", "Subwoofer", "CEN-FULL",    "BL-FULL",    "BL-Tweeter",  "BL-Midrange", "BL-Woofer",
    "BR-FULL",   "BR-Tweeter",  "BR-Midrange", "BR-Woofer",   "OFF",
};

QString roleName(int code, bool english)
{
    // A negative code, or one of 29 or more, falls back to kRoleOff. So a code of 40 read from a
    // file shows the caption of 28, and the index never leaves either array.
    const size_t k = code >= 0 && code < kRoleCount ? size_t(code) : size_t(kRoleOff);
    return QString::fromUtf8(english ? Role_Names_EN[k] : Role_Names_CN[k]);
}

} // namespace kx
