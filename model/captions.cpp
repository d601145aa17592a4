/*
 * Holds the role name tables in both languages and turns stored indexes into captions, clamping
 * each index before it reaches a table. The side of the car of each role is derived from its
 * Chinese name by substring match, once, and cached in a function-local static.
 */
#include "model/captions.h"

#include <array>

namespace kx {

// Indexed by role code; the last entry, at kRoleOff, is the off role. Role_Names_CN follows the
// same order.
const char *const Role_Names_EN[kRoles] = {
    "FL-FULL",    "FL-Tweeter", "FL-Midrange", "FL-Woofer",  "FR-FULL",    "FR-Tweeter",  "FR-Midrange", "FR-Woofer",
    "RL-FULL",    "RL-Tweeter", "RL-Midrange", "RL-Woofer",  "RR-FULL",    "RR-Tweeter",  "RR-Midrange", "RR-Woofer",
    "L-Subwoofer", "R-Subwoofer", "Subwoofer", "CEN-FULL",   "BL-FULL",    "BL-Tweeter",  "BL-Midrange", "BL-Woofer",
    "BR-FULL",    "BR-Tweeter", "BR-Midrange", "BR-Woofer",  "OFF",
};

const char *const Role_Names_CN[kRoles] = {
    "前左全频",   "前左高频",   "前左中频",   "前左低频",   "前右全频",   "前右高频",   "前右中频",
    "前右低频",   "后左全频",   "后左高频",   "后左中频",   "后左低频",   "后右全频",   "后右高频",
    "后右中频",   "后右低频",   "左超低",     "右超低",     "单通道超低", "中置",       "环绕左全频",
    "环绕左高频", "环绕左中频", "环绕左低频", "环绕右全频", "环绕右高频", "环绕右中频", "环绕右低频",
    "关闭",
};

namespace {
// Indexed by crossover type 0..2 and read only through clampIndex.
const char *const kTypeEN[kFilterTypes] = {"Butterworth", "Link", "Bessel"};
const char *const kTypeCN[kFilterTypes] = {"巴特沃斯", "宁克", "贝塞尔"};

int clampIndex(int i, int last) { return i < 0 ? 0 : (i > last ? last : i); }

std::array<int, kRoles> positionClasses()
{
    // The position in this list is the class number, 0 front left through 4 centre. The surround
    // and subwoofer names contain none of these prefixes, so their class stays -1.
    const char *const sides[] = {"前左", "前右", "后左", "后右", "中置"};
    std::array<int, kRoles> classes{};
    for (int r = 0; r < kRoles; ++r) {
        classes[size_t(r)] = -1;
        const QString name = QString::fromUtf8(Role_Names_CN[r]);
        for (int k = 0; k < 5; ++k)
            if (name.contains(QString::fromUtf8(sides[k]))) {
                classes[size_t(r)] = k;
                break;
            }
    }
    return classes;
}
} // namespace

QString roleName(int role, bool english)
{
    // Negative codes and codes from kRoleOff up all name the off role.
    const int r = role < 0 || role > kRoleOff - 1 ? kRoleOff : role;
    return QString::fromUtf8(english ? Role_Names_EN[r] : Role_Names_CN[r]);
}

QString filterTypeName(int type, bool english)
{
    const int t = clampIndex(type, kFilterTypes - 1);
    return QString::fromUtf8(english ? kTypeEN[t] : kTypeCN[t]);
}

QString slopeName(int slope)
{
    // Slope 3 gives "-24dB/Oct"; a negative slope reads as slope 0, "-6dB/Oct".
    return QStringLiteral("-%1dB/Oct").arg(6 * (clampIndex(slope, kSlopes - 1) + 1));
}

QString filterOffName(bool english) { return english ? QStringLiteral("OFF") : QStringLiteral("关闭"); }

QString slopeCaption(int off, int slope, bool english)
{
    // Any non-zero off flag takes precedence over the slope.
    return off != 0 ? filterOffName(english) : slopeName(slope);
}

int positionClass(int role)
{
    // Computed on the first call and reused by every later call.
    static const std::array<int, kRoles> classes = positionClasses();
    return role < 0 || role >= kRoles ? -1 : classes[size_t(role)];
}

} // namespace kx
