// The machine's side of the receive-path fuzz target: how the input is read,
// the report frames and blocks it makes, the console's serial line, the model
// of what the machine was asked for, and the checks on the store (the repair a
// read-back makes, the caption lookups of every channel).
#pragma once

#include "fuzz/fuzz_check.h"
#include "link/link_controller.h"
#include "model/captions.h"

#include <QIODevice>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace kx::fuzz::receive {

using kx::fuzz::check;

// ------------------------------------------------------------ input

struct Input {
    const uint8_t *p;
    size_t n;
    size_t pos = 0;
    bool done() const { return pos >= n; }
    uint8_t byte() { return pos < n ? p[pos++] : 0; }
    QByteArray bytes(int count)
    {
        QByteArray b;
        while (count-- > 0 && !done())
            b.append(char(byte()));
        return b;
    }
};

inline uint32_t xorshift(uint32_t &s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// A report frame around `payload` (mark, code, data).
inline QByteArray reportFrame(const QByteArray &payload)
{
    QByteArray f;
    f.append(char(proto::kStart)).append(char(proto::kTypeReport)).append(char(0));
    f.append(char(payload.size())).append(payload);
    uint8_t sum = 0;
    for (char c : f)
        sum = uint8_t(sum + uint8_t(c));
    return f.append(char(sum)).append(char(proto::kEnd));
}

// 128 bytes of a block answer: random ones, or the defaults of that block
// with one byte changed.
inline QByteArray blockData(uint8_t g, int tag)
{
    QByteArray b(kBlockSize, 0);
    if (g < 128) {
        uint32_t s = 0x9E3779B9u ^ (uint32_t(g) << 8) ^ uint32_t(tag);
        for (int k = 0; k < kBlockSize; ++k)
            b[k] = char(xorshift(s));
    } else {
        static const ParamImage defaults = [] {
            ParamImage img;
            img.loadDefaults();
            return img;
        }();
        std::memcpy(b.data(), defaults.block(tag % kBlockCount), kBlockSize);
        b[(g * 7) % kBlockSize] = char(g);
    }
    return b;
}

// ------------------------------------------------------------ the wire

// What the console wrote or signalled during one tick, in order; `late`
// marks what came after the tick's parser run had consumed bytes.
struct Event {
    enum Kind { Write, Handled, ReadBackEnd, LiveEnd, SceneEnd, ReadFailed } kind;
    QByteArray payload;
    bool late;
    bool operator==(const Event &o) const { return kind == o.kind && payload == o.payload; }
};

// Stands in for the serial port: takes each frame the console writes.
class Wire : public QIODevice
{
public:
    std::function<void(const QByteArray &)> onFrame;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *d, qint64 n) override
    {
        // One frame per write: FA, A2 (or A3 with length byte FF), sequence,
        // length, payload, sum, F5.
        check(n >= proto::kFrameOverhead);
        const auto *u = reinterpret_cast<const uint8_t *>(d);
        const int length = int(n) - proto::kFrameOverhead;
        check(u[0] == proto::kStart && u[n - 1] == proto::kEnd);
        check(u[1] == (length > proto::kShortMax ? proto::kTypeLong : proto::kTypeShort));
        check(u[1] == proto::kTypeLong ? u[3] == proto::kLongLength : u[3] == length);
        uint8_t sum = 0;
        for (int k = 0; k < 4 + length; ++k)
            sum = uint8_t(sum + u[k]);
        check(u[4 + length] == sum);
        onFrame(QByteArray(d + 4, length));
        return n;
    }
};

inline QByteArray request(std::initializer_list<uint8_t> bytes)
{
    QByteArray b;
    for (uint8_t v : bytes)
        b.append(char(v));
    return b;
}

// ------------------------------------------------------------ the model

// A read chain as the machine sees it: the block last asked for, and whether
// the console still waits for it.
struct Chain {
    bool active = false;
    int scene = 0;
    int block = 0;
};

struct Model {
    ParamImage image, live;
    ParamImage syncImage; // a read-back's blocks, into `image` once all 32 are in
    int syncRepeats = 0;  // the same read-back request written again
    std::array<ParamImage, kSceneSlots> scenes;
    char names[kSceneSlots][16];
    uint8_t valid[kSceneSlots];
    Chain sync, liveRead, stored;
    uint8_t passwordLock = 0;
    uint8_t password[proto::kPasswordLen] = {};

    void takeRequest(const QByteArray &p)
    {
        if (p.size() < 2 || uint8_t(p[0]) != proto::kRead)
            return;
        const uint8_t code = uint8_t(p[1]);
        if (code == proto::SyncBlock && p.size() == 3) {
            syncRepeats = sync.active && sync.block == uint8_t(p[2]) ? syncRepeats + 1 : 0;
            sync = {true, 0, uint8_t(p[2])};
        }
        else if (code == proto::LiveBlock && p.size() == 3)
            liveRead = {true, 0, uint8_t(p[2])};
        else if (code == proto::StoredBlock && p.size() == 4)
            stored = {true, uint8_t(p[2]), uint8_t(p[3])};
    }
};

// Every field the console cannot show, back into range, as a read-back
// repairs it; the other bytes stay as they were.
inline void repair(ParamImage &img)
{
    const auto nearest = [](int v, int lo, int hi) { return uint16_t(v < lo ? lo : (v > hi ? hi : v)); };
    const auto inside = [](int f) { return f >= 20 && f <= 20000; };
    if (img.Source() > 4)
        img.Source() = 0;
    img.Master_Volume() = nearest(img.Master_Volume(), 0, 600);
    for (int c = 0; c < kChannels; ++c) {
        for (int b = 0; b < kBands; ++b) {
            img.EQ_Freq(c, b) = nearest(img.EQ_Freq(c, b), 20, 20000);
            img.EQ_Gain(c, b) = nearest(img.EQ_Gain(c, b), 0, 300);
            img.EQ_Q(c, b) = uint8_t(nearest(img.EQ_Q(c, b), 4, 100));
        }
        img.HighShift_Freq(c) = nearest(img.HighShift_Freq(c), 20, 20000);
        img.LowShift_Freq(c) = nearest(img.LowShift_Freq(c), 20, 20000);
        img.HighShift_Gain(c) = uint8_t(nearest(img.HighShift_Gain(c), 0, 240));
        img.LowShift_Gain(c) = uint8_t(nearest(img.LowShift_Gain(c), 0, 240));
        img.Output_Role(c) = uint8_t(nearest(img.Output_Role(c), 0, kRoleOff));
        if (!inside(img.HPF_Freq(c)))
            img.HPF_Freq(c) = 20;
        if (!inside(img.LPF_Freq(c)))
            img.LPF_Freq(c) = 20000;
        if (img.HPF_Type(c) > 2)
            img.HPF_Type(c) = 0;
        if (img.LPF_Type(c) > 2)
            img.LPF_Type(c) = 0;
        if (img.HPF_Slope(c) > 7)
            img.HPF_Slope(c) = 3;
        if (img.LPF_Slope(c) > 7)
            img.LPF_Slope(c) = 3;
        img.CH_Volume(c) = nearest(img.CH_Volume(c), 0, 600);
        if (img.CH_Delay(c) > 668)
            img.CH_Delay(c) = 0;
    }
}

// The captions, role names and position classes of every channel's stored
// indices: each is an entry of its table.
inline void checkLookups(const ParamImage &img)
{
    static const QStringList types[2] = {{"巴特沃斯", "宁克", "贝塞尔"}, {"Butterworth", "Link", "Bessel"}};
    for (int c = 0; c < kChannels; ++c) {
        const int role = img.Output_Role(c);
        for (const bool en : {false, true}) {
            const QString name = roleName(role, en);
            const int r = role < kRoleOff ? role : kRoleOff;
            check(name == QString::fromUtf8(en ? Role_Names_EN[r] : Role_Names_CN[r]));
            check(types[en].contains(filterTypeName(img.HPF_Type(c), en)));
            check(types[en].contains(filterTypeName(img.LPF_Type(c), en)));
            const QString off = filterOffName(en);
            check(slopeCaption(img.HPF_Off(c), img.HPF_Slope(c), en) ==
                  (img.HPF_Off(c) ? off : slopeName(img.HPF_Slope(c))));
        }
        const int slope = std::min<int>(img.LPF_Slope(c), kSlopes - 1);
        check(slopeName(img.LPF_Slope(c)) == QStringLiteral("-%1dB/Oct").arg(6 * (slope + 1)));
        const int cls = positionClass(role);
        check(cls >= -1 && cls <= 4);
        check(role < kRoles || cls == -1);
    }
}

} // namespace kx::fuzz::receive
