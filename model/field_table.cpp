/*
 * Implements the runtime side of the field table: row-label captions, reading and writing one
 * element either in the parameter image or in the Store's console-side members, the repair of
 * stored values the editors cannot show, display texts in English or Chinese, and image compares.
 * Image fields go through offsetOf into the byte image; console-side fields go through storeSlot,
 * which hands back a raw pointer and width that read and write cast on. valueText and shown both
 * run repaired first, so a repaired value keeps its raw number in sight. diff compares by
 * canonical value, so differing bytes that show the same text produce no row.
 */
#include "model/field_table.h"

#include "model/captions.h"
#include "model/encodings.h"
#include "model/store.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace kx::fields {

namespace {

// Row-label captions of each field: an optional group ("high-pass") and the
// item ("frequency"), English and Chinese.
struct Caption {
    // A null groupEn means the label has no group part; rowLabel tests only groupEn, so a group
    // needs both texts or neither.
    const char *groupEn, *groupCn, *itemEn, *itemCn;
};

// clang-format off
const Caption kCaptions[] = {
    {nullptr, nullptr, "firmware version", "机器软件版本"},       // Firmware_Version
    {nullptr, nullptr, "input status", "输入状态"},               // Input_Status
    {nullptr, nullptr, "source", "音源"},                         // Source
    {nullptr, nullptr, "input gain", "输入增益"},                 // Input_Gain
    {nullptr, nullptr, "master volume", "总音量"},                // Master_Volume
    {nullptr, nullptr, "role", "输出角色"},                       // Output_Role
    {nullptr, nullptr, "volume", "音量"},                         // CH_Volume
    {nullptr, nullptr, "mute", "静音"},                           // CH_Mute
    {nullptr, nullptr, "delay", "延时"},                          // CH_Delay
    {nullptr, nullptr, "phase", "相位"},                          // CH_Phase
    {nullptr, nullptr, "EQ", "均衡"},                             // EQ_Enable
    {"noise gate", "噪声门", "level", "级别"},                    // NoiseGate_Level
    {"noise gate", "噪声门", "on/off", "开关"},                   // NoiseGate_On
    {nullptr, nullptr, "frequency", "频率"},                      // EQ_Freq
    {nullptr, nullptr, "gain", "增益"},                           // EQ_Gain
    {nullptr, nullptr, "Q", "Q"},                                 // EQ_Q
    {"high-pass", "高通", "frequency", "频率"},                   // HPF_Freq
    {"high-pass", "高通", "slope", "斜率"},                       // HPF_Slope
    {"high-pass", "高通", "on/off", "开关"},                      // HPF_Off
    {"high-pass", "高通", "type", "类型"},                        // HPF_Type
    {"high shelf", "高架", "frequency", "频率"},                  // HighShift_Freq
    {"high shelf", "高架", "gain", "增益"},                       // HighShift_Gain
    {"low-pass", "低通", "frequency", "频率"},                    // LPF_Freq
    {"low-pass", "低通", "slope", "斜率"},                        // LPF_Slope
    {"low-pass", "低通", "on/off", "开关"},                       // LPF_Off
    {"low-pass", "低通", "type", "类型"},                         // LPF_Type
    {"low shelf", "低架", "frequency", "频率"},                   // LowShift_Freq
    {"low shelf", "低架", "gain", "增益"},                        // LowShift_Gain
    {nullptr, nullptr, "mix level", "混音电平"},                  // Mix_Matrix
    {nullptr, nullptr, "input phase", "输入相位"},                // Input_Phase
    {nullptr, nullptr, "mix volume", "混音音量"},                 // Mix_Volume
    {nullptr, nullptr, "mix step", "混音档位"},                   // Mix_Step
    {nullptr, nullptr, "input sensitivity", "输入灵敏度"},        // Input_Sensitivity
    {nullptr, nullptr, "automatic source switch", "数字音源自动切换"}, // Auto_Source_Switch
    {nullptr, nullptr, "saved gain", "保存的增益"},               // EQ_Saved_Gain
    {nullptr, nullptr, "link", "联调"},                           // Link_Table
    {nullptr, nullptr, "link mode", "联调参数"},                  // Link_Mode
    {nullptr, nullptr, "link base", "联调基准"},                  // Link_Base
    {nullptr, nullptr, "link applied", "联调已应用"},             // Link_Applied
    {nullptr, nullptr, "sync", "同步"},                           // Sync_Groups
    {nullptr, nullptr, "solo", "独奏"},                           // Solo_State
    {nullptr, nullptr, "master mute", "总静音"},                  // Master_Mute_On
    {nullptr, nullptr, "selected channel", "当前通道"},           // Current_Channel
    {nullptr, nullptr, "selected band", "当前频段"},              // Current_Band
    {nullptr, nullptr, "EQ display", "均衡显示"},                 // PEQ_Mode
    {nullptr, nullptr, "delay unit", "延时单位"},                 // Delay_Unit_Cm
    {nullptr, nullptr, "scene name", "场景名称"},                 // Scene_Names
    {nullptr, nullptr, "name reported", "名称已读取"},            // Scene_Name_Valid
};
// clang-format on
static_assert(sizeof kCaptions / sizeof kCaptions[0] == size_t(FieldId::Count), "one caption per field");

// Indexed by source page 0..4, the order of Source and Dim::Source; valueText and indexLabel
// bounds-check before indexing.
const char *const kSourceNames[kSources] = {"HI", "LOW", "BT", "OPT", "COAX"};

// The seven input-sensitivity settings in image order, with their kind and range.
enum class SensKind { HighLevel, Aux, Digital };
// Row k describes byte k of Input_Sensitivity; range() takes its limits from here, because the
// field row's 0..120 only covers all seven settings together.
struct Sensitivity {
    const char *en, *cn;
    SensKind kind;
    // The stored range of that one setting, e.g. 85..120 for the high-level rows and 15..33 for
    // AUX-2.
    int min, max;
};
const Sensitivity kSensitivity[7] = {
    {"HI CH1-2", "高电平 CH1-2", SensKind::HighLevel, 85, 120},
    {"AUX-2", "AUX-2", SensKind::Aux, 15, 33},
    {"Bluetooth", "蓝牙", SensKind::Digital, 0, 70},
    {"Optical", "光纤", SensKind::Digital, 0, 70},
    {"Coaxial", "同轴", SensKind::Digital, 0, 70},
    {"HI CH3-4", "高电平 CH3-4", SensKind::HighLevel, 85, 120},
    {"HI CH7-8", "高电平 CH7-8", SensKind::HighLevel, 85, 120},
};

// Both literals are UTF-8, so the Chinese captions decode correctly through fromUtf8.
QString tr2(bool english, const char *en, const char *cn) { return QString::fromUtf8(english ? en : cn); }
QString onText(bool english) { return tr2(english, "On", "打开"); }
QString offText(bool english) { return tr2(english, "Off", "关闭"); }
// The unit is appended as given, so callers pass the leading blank themselves (" dB").
QString oneDecimal(double v, const char *unit) { return QString::number(v, 'f', 1) + QLatin1String(unit); }

// The dialog's texts of a sensitivity byte s (upper, and for the high-level
// rows the lower field), with a blank before the unit.
QString sensitivityText(int k, int s)
{
    // Example: s = 100 gives t = int(15 x 0.674) = 10, upper (80 - 10)/10 = 7.0 V, lower (205 -
    // 100)/10 = 10.5 V, so "7.0 V / 10.5 V". Byte 85 is spelled out because the clamp to t >= 1
    // would make it 7.9 V; 120 gives t = 23, 5.7 V, either way.
    switch (kSensitivity[k].kind) {
    case SensKind::HighLevel: {
        QString upper;
        if (s == 85) {
            upper = QStringLiteral("8.0 V");
        } else if (s == 120) {
            upper = QStringLiteral("5.7 V");
        } else {
            const int t = std::clamp(int((s - 85) * 0.674), 1, 23);
            upper = oneDecimal((80 - t) / 10.0, " V");
        }
        // Only the high-level rows have the second field, joined with " / ".
        return upper + QStringLiteral(" / ") + oneDecimal((205 - s) / 10.0, " V");
    }
    case SensKind::Aux:
        return oneDecimal((48 - s) / 10.0, " V");
    case SensKind::Digital:
        return oneDecimal(s / 10.0, " dB");
    }
    // Reached only for a kind outside the enum's three values.
    return QString::number(s);
}

// Console-side state: the element's address in the store and its width.
struct StoreSlot {
    // Points at the Store member itself, so writing through it changes the Store; a field
    // storeSlot has no case for gets a null pointer and width 0, which read and write turn into -1
    // and false.
    void *p = nullptr;
    int width = 0;
};

StoreSlot storeSlot(const Store &cs, const FieldRef &r)
{
    Store &s = const_cast<Store &>(cs); // the callers keep const-ness
    // The first two indices; callers pass only refs valid() accepts, so the array subscripts stay
    // inside each member's dimensions.
    const int i = r.at[0], j = r.at[1];
    switch (r.id) {
    case FieldId::EQ_Saved_Gain: return {&s.EQ_Saved_Gain[i][j], 2};
    case FieldId::Link_Table: return {&s.Link_Table[i][j], 1};
    case FieldId::Link_Mode: return {&s.Link_Mode[i], 1};
    case FieldId::Link_Base: return {&s.Link_Base, 1};
    case FieldId::Link_Applied: return {&s.Link_Applied, 1};
    case FieldId::Sync_Groups: return {&s.Sync_Groups[i][j], 1};
    case FieldId::Solo_State: return {&s.Solo_State[i], 1};
    case FieldId::Master_Mute_On: return {&s.Master_Mute_On, 1};
    case FieldId::Current_Channel: return {&s.Current_Channel, 1};
    case FieldId::Current_Band: return {&s.Current_Band, 1};
    case FieldId::PEQ_Mode: return {&s.PEQ_Mode, 1};
    // Delay_Unit_Cm is an int member, so its slot is sizeof(int) wide, a width read and write
    // handle in their own case.
    case FieldId::Delay_Unit_Cm: return {&s.Delay_Unit_Cm, int(sizeof(int))};
    case FieldId::Scene_Names: return {&s.Scene_Names[i][j], 1};
    case FieldId::Scene_Name_Valid: return {&s.Scene_Name_Valid[i], 1};
    // Image fields and anything else not listed get the empty slot.
    default: return {};
    }
}

// Stored value of an element known to be valid, without checks.
inline int rawRead(const uint8_t *bytes, const Field &f, int linear)
{
    // linear is the row-major element number; a two-byte element is little-endian, so bytes 0x34,
    // 0x12 read as 0x1234.
    const uint8_t *p = bytes + f.offset + f.width * linear;
    return f.width == 2 ? (p[0] | (p[1] << 8)) : p[0];
}

// shown() on the encoding alone (no field has an index-dependent canonical value).
inline int canonical(Encoding e, int v)
{
    switch (e) {
    // Every value at or above kRoleOff becomes kRoleOff, so all off-role bytes compare equal.
    case Encoding::Role: return v > kRoleOff - 1 ? kRoleOff : v;
    case Encoding::FilterType: return std::min(v, kFilterTypes - 1);
    case Encoding::Slope: return std::min(v, kSlopes - 1);
    case Encoding::OffFlag:
    case Encoding::OnOff:
    case Encoding::Phase: return v != 0 ? 1 : 0;
    // Every level above 100 is the off state, mapped to 0x80, the byte the console writes for off;
    // 0xFF and 0x80 thus compare equal.
    case Encoding::MatrixLevel: return v > 100 ? 0x80 : v;
    case Encoding::DelayUnit: return v == 1 ? 1 : 0; // anything but 1 shows ms
    default: return v;
    }
}

} // namespace

FieldId fieldNamed(const QString &name)
{
    // Linear scan with an exact, case-sensitive compare; the first row whose name matches wins.
    for (const Field &f : kFields)
        if (name == QLatin1String(f.name))
            return f.id;
    return FieldId::Count;
}

Range range(const FieldRef &r)
{
    // An invalid ref gets the empty range {0, 0}; the write functions reject invalid refs before
    // they ask for a range.
    if (!valid(r))
        return {0, 0};
    // Sensitivity limits come per setting; valid() has already bounded at[0] to 0..6.
    if (r.id == FieldId::Input_Sensitivity)
        return {kSensitivity[r.at[0]].min, kSensitivity[r.at[0]].max};
    return {field(r.id).min, field(r.id).max};
}

int read(const ParamImage &img, const FieldRef &r)
{
    const int at = offsetOf(r);
    if (at < 0)
        return -1;
    // Image fields are one or two bytes wide, as tableInOrder checks at compile time, so no other
    // width occurs.
    return field(r.id).width == 2 ? img.u16(at) : img[at];
}

bool write(ParamImage &img, const FieldRef &r, int v)
{
    const int at = offsetOf(r);
    if (at < 0)
        return false;
    const Range lim = range(r);
    // Clamped, not rejected: writing 700 to CH_Volume stores 600 and still returns true.
    const int x = std::clamp(v, lim.min, lim.max);
    if (field(r.id).width == 2)
        img.u16(at) = uint16_t(x);
    else
        img[at] = uint8_t(x);
    return true;
}

int read(const Store &s, const FieldRef &r)
{
    if (!valid(r))
        return -1;
    // Image fields live in the Store's Param_Image and use the image overload with its offset
    // lookup.
    if (field(r.id).space == Space::Image)
        return read(s.Param_Image, r);
    const StoreSlot slot = storeSlot(s, r);
    // The default case is the empty slot of a field storeSlot does not list.
    switch (slot.width) {
    case 1: return *static_cast<const uint8_t *>(slot.p);
    case 2: return *static_cast<const uint16_t *>(slot.p);
    case int(sizeof(int)): return *static_cast<const int *>(slot.p);
    default: return -1;
    }
}

bool write(Store &s, const FieldRef &r, int v)
{
    if (!valid(r))
        return false;
    if (field(r.id).space == Space::Image)
        return write(s.Param_Image, r, v);
    const Range lim = range(r);
    // Console-side values are clamped to the table's range too, e.g. Current_Band to 0..kBands -
    // 1.
    const int x = std::clamp(v, lim.min, lim.max);
    const StoreSlot slot = storeSlot(s, r);
    switch (slot.width) {
    // The narrowing cast cannot lose bits, since x is inside the field's range after the clamp.
    case 1: *static_cast<uint8_t *>(slot.p) = uint8_t(x); return true;
    case 2: *static_cast<uint16_t *>(slot.p) = uint16_t(x); return true;
    case int(sizeof(int)): *static_cast<int *>(slot.p) = x; return true;
    default: return false;
    }
}

int repaired(const FieldRef &r, int v)
{
    // Console-side fields have no repair; only image fields are listed below.
    if (!valid(r) || field(r.id).space != Space::Image)
        return v;
    // Plain clamp to 20..20000 for EQ and shelf frequencies; the crossover frequencies use their
    // own rules below.
    const auto freq = [](int f) { return f < 20 ? 20 : (f > 20000 ? 20000 : f); };
    const auto atMost = [v](int max) { return v > max ? max : v; };
    switch (r.id) {
    // A source above 4 reads as 0, the HI page.
    case FieldId::Source: return v > 4 ? 0 : v;
    case FieldId::Master_Volume:
    case FieldId::CH_Volume: return atMost(600);
    case FieldId::EQ_Freq:
    case FieldId::HighShift_Freq:
    case FieldId::LowShift_Freq: return freq(v);
    case FieldId::EQ_Gain: return atMost(300);
    // Q below 4 reads as 4 and above 100 as 100.
    case FieldId::EQ_Q: return v < 4 ? 4 : atMost(100);
    case FieldId::HighShift_Gain:
    case FieldId::LowShift_Gain: return atMost(240);
    case FieldId::Output_Role: return atMost(28);
    // Out-of-range crossover frequencies reset instead of clamping: 25000 on the high-pass reads
    // as 20, not 20000; on the low-pass it reads as 20000.
    case FieldId::HPF_Freq: return v < 20 || v > 20000 ? 20 : v;
    case FieldId::LPF_Freq: return v < 20 || v > 20000 ? 20000 : v;
    case FieldId::HPF_Type:
    case FieldId::LPF_Type: return v > 2 ? 0 : v;
    case FieldId::HPF_Slope:
    // A slope above 7 reads as 3, while a type above 2 and a delay above 668 read as 0.
    case FieldId::LPF_Slope: return v > 7 ? 3 : v;
    case FieldId::CH_Delay: return v > 668 ? 0 : v;
    default: return v;
    }
}

int shown(const FieldRef &r, int v)
{
    if (!valid(r))
        return v;
    // A repaired value keeps its raw number, so it stays distinct from the value it repairs to:
    // HPF_Slope 9 is 9 here, not 3.
    if (repaired(r, v) != v)
        return v; // outside every value the editors show: its text names it
    return canonical(field(r.id).enc, v);
}

QString valueText(const FieldRef &r, int v, const DisplayOptions &opt)
{
    if (!valid(r))
        return QString::number(v);
    const bool en = opt.english;
    // The recursion goes one level only, because repaired() leaves its own result unchanged:
    // HPF_Type 7 gives "7 (read as …)" with the text of type 0.
    const int fixed = repaired(r, v);
    if (fixed != v)
        return (en ? QStringLiteral("%1 (read as %2)") : QStringLiteral("%1（读作 %2）"))
            .arg(QString::number(v), valueText(r, fixed, opt));
    switch (field(r.id).enc) {
    case Encoding::Number: return QString::number(v);
    case Encoding::VolumeDb: return oneDecimal(volumeDb(v), " dB");
    case Encoding::EqGainDb: return eqGainText(v) + QStringLiteral(" dB");
    case Encoding::Q: return QStringLiteral("Q ") + qText(v);
    case Encoding::ShelfGainDb: return oneDecimal(shelfGainDb(v), " dB");
    case Encoding::Delay:
        // In ms the two-decimal delay text is used, so 668 reads "20.00 ms"; in cm the step count
        // is shown as it is.
        return opt.delayInCm ? QString::number(v) + QStringLiteral(" cm") : delayText(v, false) + QStringLiteral(" ms");
    case Encoding::FreqHz: return QString::number(v) + QStringLiteral(" Hz");
    case Encoding::Role: return roleName(v, en);
    case Encoding::FilterType: return filterTypeName(v, en);
    case Encoding::Slope: return slopeName(v);
    // The bypass flag is inverted: a nonzero byte means the filter is off.
    case Encoding::OffFlag: return v != 0 ? offText(en) : onText(en);
    case Encoding::OnOff: return v != 0 ? onText(en) : offText(en);
    case Encoding::Phase: return v != 0 ? tr2(en, "Inverted", "反相") : tr2(en, "Normal", "正常");
    case Encoding::SourceName:
        // An index outside the five pages shows as a bare number instead of reading past
        // kSourceNames.
        return v >= 0 && v < kSources ? QString::fromLatin1(kSourceNames[v]) : QString::number(v);
    case Encoding::MatrixLevel: return v > 100 ? offText(en) : QString::number(v) + QStringLiteral(" %");
    // 0 is off; otherwise 600 reads 0.0 dB and 500 reads -10.0 dB.
    case Encoding::MixVolume: return v == 0 ? offText(en) : oneDecimal((v - 600) / 10.0, " dB");
    // Step 0 reads "L-1".
    case Encoding::MixStep: return QStringLiteral("L-%1").arg(v + 1);
    case Encoding::NoiseGateLevel:
        return v == 0 ? offText(en) : (en ? QStringLiteral("Level %1").arg(v) : QStringLiteral("%1级").arg(v));
    // at[0] is the sensitivity setting, which selects the formula for this byte.
    case Encoding::Sensitivity: return sensitivityText(r.at[0], v);
    case Encoding::LinkMode:
        switch (v) {
        case 0: return tr2(en, "EQ and filters", "滤波器和均衡联调");
        case 1: return tr2(en, "EQ only", "均衡联调");
        case 2: return tr2(en, "Filters only", "滤波器联调");
        default: return QString::number(v);
        }
    case Encoding::LinkBase:
        switch (v) {
        case 0: return tr2(en, "Left channel", "以左通道为基准");
        case 1: return tr2(en, "Right channel", "以右通道为基准");
        // 0xFF marks no base channel; other bytes outside 0, 1 and 0xFF show as numbers.
        case 0xFF: return tr2(en, "None", "无");
        default: return QString::number(v);
        }
    case Encoding::ChannelIndex: return QStringLiteral("CH%1").arg(v + 1);
    case Encoding::BandIndex: return en ? QStringLiteral("band %1").arg(v + 1) : QStringLiteral("频段%1").arg(v + 1);
    case Encoding::EqDisplay: return v == 1 ? QStringLiteral("PEQ") : v == 0 ? QStringLiteral("GEQ") : QString::number(v);
    case Encoding::DelayUnit: return v == 1 ? QStringLiteral("cm") : QStringLiteral("ms");
    }
    // Reached only for an encoding the switch has no case for.
    return QString::number(v);
}

QString indexLabel(Dim d, int index, const ParamImage *img, bool english)
{
    // An index outside the dimension prints as a bare number; this also keeps kSourceNames and
    // kSensitivity from being read out of bounds.
    if (index < 0 || index >= dimCount(d))
        return QString::number(index);
    const bool en = english;
    switch (d) {
    case Dim::Channel: {
        const QString ch = QStringLiteral("CH%1").arg(index + 1);
        // With an image the caption adds the channel's role from Output_Role; without one it is
        // only "CH3".
        return img ? ch + QLatin1Char(' ') + roleName(img->Output_Role(index), en) : ch;
    }
    case Dim::Band: return en ? QStringLiteral("EQ band %1").arg(index + 1) : QStringLiteral("EQ 频段%1").arg(index + 1);
    case Dim::Source: return QString::fromLatin1(kSourceNames[index]);
    case Dim::Input: return en ? QStringLiteral("input %1").arg(index + 1) : QStringLiteral("输入%1").arg(index + 1);
    case Dim::Sensitivity: return tr2(en, kSensitivity[index].en, kSensitivity[index].cn);
    case Dim::Group: return en ? QStringLiteral("group %1").arg(index + 1) : QStringLiteral("组%1").arg(index + 1);
    case Dim::Slot: return en ? QStringLiteral("scene %1").arg(index + 1) : QStringLiteral("场景%1").arg(index + 1);
    case Dim::NameByte: return en ? QStringLiteral("byte %1").arg(index + 1) : QStringLiteral("字节%1").arg(index + 1);
    }
    return QString::number(index);
}

QString rowLabel(const FieldRef &r, const ParamImage &img, bool english)
{
    if (!valid(r))
        return QString();
    const Field &f = field(r.id);
    const Caption &c = kCaptions[int(r.id)];
    QStringList parts;
    // Index captions come first in dimension order, then group and item: EQ_Gain at channel 2,
    // band 11 gives "CH3 <role> · EQ band 12 · gain".
    for (int k = 0; k < f.rank; ++k)
        parts << indexLabel(f.dims[size_t(k)], r.at[size_t(k)], &img, english);
    if (c.groupEn)
        parts << tr2(english, c.groupEn, c.groupCn);
    parts << tr2(english, c.itemEn, c.itemCn);
    return parts.join(QStringLiteral(" · "));
}

void diff(const ParamImage &a, const ParamImage &b, ImageDiff &out)
{
    // Clearing keeps the vectors' capacity, so repeated compares into one ImageDiff avoid new
    // allocations.
    out.clear();
    const uint8_t *pa = a.data();
    const uint8_t *pb = b.data();
    // Only image fields are compared; console-side state has no place in the image.
    for (int fi = 0; fi < kImageFieldCount; ++fi) {
        const Field &f = kFields[fi];
        // For example EQ_Freq has 10 x 31 = 310 elements, 620 bytes compared in one memcmp.
        const int n = elementCount(f);
        // Most fields are equal as a whole: one compare skips them.
        if (std::memcmp(pa + f.offset, pb + f.offset, size_t(n * f.width)) == 0)
            continue;
        for (int k = 0; k < n; ++k) {
            const int va = rawRead(pa, f, k);
            const int vb = rawRead(pb, f, k);
            // Raw inequality is tested first as the cheap case; bytes that differ but show alike
            // give no row, e.g. Mix_Matrix 0x80 against 0xFF, both off.
            if (va != vb && canonical(f.enc, va) != canonical(f.enc, vb))
                out.fields.push_back({elementAt(f.id, k), va, vb});
        }
    }
    // Reserved bytes carry no encoding, so each differing byte is its own row with no canonical
    // step.
    for (const ReservedRange &r : kReserved) {
        if (std::memcmp(pa + r.offset, pb + r.offset, size_t(r.length)) == 0)
            continue;
        for (int i = r.offset; i < r.offset + r.length; ++i)
            if (pa[i] != pb[i])
                out.reserved.push_back({i, pa[i], pb[i]});
    }
}

ImageDiff diff(const ParamImage &a, const ParamImage &b)
{
    ImageDiff out;
    diff(a, b, out);
    return out;
}

} // namespace kx::fields
