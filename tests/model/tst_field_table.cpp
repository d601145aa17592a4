// The field table against the image layout, the named accessors, the shown
// texts and the command builders. Offsets and payloads here are written from
// the wire format, so a fault shared by the table and the code it describes
// cannot pass unnoticed.
#include "link/command_table.h"
#include "link/commands.h"
#include "link/frame_codec.h"
#include "link/transfers.h"
#include "model/edit_state.h"
#include "model/field_table.h"
#include "model/store.h"

#include <QBuffer>
#include <QHash>
#include <QtTest>

#include <algorithm>
#include <cstring>

using namespace kx;
using namespace kx::fields;
using kx::commands::Call;

// Registers FieldRef with Qt's meta-type system so it can serve as a QTest data column, alone and
// as the element of the QVector<FieldRef> column used by commandsForChanged_data.
Q_DECLARE_METATYPE(kx::fields::FieldRef)

namespace {

// The element through its named accessor of ParamImage: sets it to v when v
// is not negative, and returns what the accessor reads.
int viaAccessor(ParamImage &img, const FieldRef &r, int v = -1)
{
    // The three index slots of the reference are read up front; each case below passes only as
    // many of them as its accessor takes, so a lower-rank field ignores the unused slots.
    const int i = r.at[0], j = r.at[1], k = r.at[2];
// Each use expands to a case label that first writes v through the named accessor when v is not
// negative, then reads the element back through that same accessor, so a write and its read-back
// both go through the one named member.
#define KX_ACCESS(name, ...)                                                                                     \
    case FieldId::name:                                                                                          \
        if (v >= 0)                                                                                              \
            img.name(__VA_ARGS__) = v;                                                                           \
        return int(img.name(__VA_ARGS__))
    // Only fields with a ParamImage accessor have a case; any other id, such as Link_Mode or
    // EQ_Saved_Gain, falls to the default.
    switch (r.id) {
        KX_ACCESS(Firmware_Version);
        KX_ACCESS(Input_Status);
        KX_ACCESS(Source);
        KX_ACCESS(Input_Gain, i);
        KX_ACCESS(Master_Volume);
        KX_ACCESS(Output_Role, i);
        KX_ACCESS(CH_Volume, i);
        KX_ACCESS(CH_Mute, i);
        KX_ACCESS(CH_Delay, i);
        KX_ACCESS(CH_Phase, i);
        KX_ACCESS(EQ_Enable, i);
        KX_ACCESS(NoiseGate_Level);
        KX_ACCESS(NoiseGate_On);
        // Band fields take channel then band, the same order as the FieldRef(FieldId::EQ_Freq,
        // channel, band) rows in offsetsFromTheLayout_data.
        KX_ACCESS(EQ_Freq, i, j);
        KX_ACCESS(EQ_Gain, i, j);
        KX_ACCESS(EQ_Q, i, j);
        KX_ACCESS(HPF_Freq, i);
        KX_ACCESS(HPF_Slope, i);
        KX_ACCESS(HPF_Off, i);
        KX_ACCESS(HPF_Type, i);
        KX_ACCESS(HighShift_Freq, i);
        KX_ACCESS(HighShift_Gain, i);
        KX_ACCESS(LPF_Freq, i);
        KX_ACCESS(LPF_Slope, i);
        KX_ACCESS(LPF_Off, i);
        KX_ACCESS(LPF_Type, i);
        KX_ACCESS(LowShift_Freq, i);
        KX_ACCESS(LowShift_Gain, i);
        // The matrix takes three indices, page, input and output, as in the "page 1 input 0 output
        // 9" row.
        KX_ACCESS(Mix_Matrix, i, j, k);
        KX_ACCESS(Input_Phase, i, j);
        KX_ACCESS(Mix_Volume);
        KX_ACCESS(Mix_Step);
        KX_ACCESS(Input_Sensitivity, i);
        KX_ACCESS(Auto_Source_Switch);
    // -1 marks a reference whose field has no accessor here; the switch never writes in that case.
    default: return -1;
    }
#undef KX_ACCESS
}

QString refName(const FieldRef &r)
{
    // Starts from the table's name and appends one bracketed index per rank of the field; for
    // example EQ_Saved_Gain with rank 2 and at {0, 0} becomes "EQ_Saved_Gain[0][0]", the form the
    // uncarried column expects.
    QString s = QString::fromLatin1(field(r.id).name);
    for (int k = 0; k < field(r.id).rank; ++k)
        s += QStringLiteral("[%1]").arg(r.at[size_t(k)]);
    return s;
}

// Converts calls to their text, such as "CMD_EQ_BAND(2, 11)", so a plan compares as a string list
// and a failure prints readable names.
QStringList callTexts(const std::vector<Call> &calls)
{
    QStringList out;
    for (const Call &c : calls)
        out << commands::callText(c);
    return out;
}

// Same conversion for element references, giving the uncarried column its comparable form.
QStringList refNames(const std::vector<FieldRef> &refs)
{
    QStringList out;
    for (const FieldRef &r : refs)
        out << refName(r);
    return out;
}

// An image whose every element holds an in-range value that differs from
// its neighbours', from a small linear congruential sequence.
ParamImage scrambled(uint32_t seed)
{
    // Elements are visited in the table's fixed order, so one seed always yields the same image.
    ParamImage img;
    forEachImageElement([&](const FieldRef &r) {
        // Advances a 32-bit linear congruential generator with the common multiplier and
        // increment; unsigned wrap-around keeps each step well defined.
        seed = seed * 1664525u + 1013904223u;
        const Range lim = range(r);
        // The low eight bits are dropped because a generator of this kind repeats quickly in its
        // low bits; the modulus by max - min + 1 keeps the value in [min, max], e.g. min 20 and
        // max 20000 give a span of 19981 and values 20 to 20000.
        write(img, r, lim.min + int((seed >> 8) % uint32_t(lim.max - lim.min + 1)));
    });
    return img;
}

// Frames written by the real builders, one payload at a time.
struct Builders {
    // Members are built in declaration order, so store, writer and xfer exist before cmd takes
    // them.
    Store store;
    FrameWriter writer;
    Transfers xfer;
    CommandSet cmd{store, writer, xfer};
    // In-memory device that collects whatever the writer emits; it is opened and attached in the
    // constructor body, after every member has been built.
    QBuffer out;
    Builders()
    {
        out.open(QIODevice::ReadWrite);
        writer.setDevice(&out);
    }
    // Runs one call through the real command set against the store's image and returns only the
    // payload part of the frame it wrote.
    QByteArray payloadOf(const Call &c)
    {
        // Clearing and rewinding before each call keeps bytes written by an earlier call out of
        // this result.
        out.buffer().clear();
        out.seek(0);
        commands::invoke(cmd, store.Param_Image, c);
        const QByteArray f = out.data();
        // Drops the first four and the last two bytes of the frame; a write shorter than six bytes
        // gives an empty array, which tablePayloadsAreTheBuilders treats as a builder that wrote
        // nothing.
        return f.size() < 6 ? QByteArray() : f.mid(4, f.size() - 6);
    }
};

} // namespace

// QtTest runs the private slots in the order declared here, and each slot ending in _data feeds
// the test of the same name one row at a time.
class tst_FieldTable : public QObject
{
    Q_OBJECT

private slots:
    void everyByteNamedOnce();
    void editChannel_data();
    void editChannel();
    void offsetsFromTheLayout_data();
    void offsetsFromTheLayout();
    void offsetsEqualAccessors();
    void offsetRoundTrip();
    void invalidRefsAddressNothing();
    void writeClampsToRange_data();
    void writeClampsToRange();
    void consoleSideState();
    void display_data();
    void display();
    void rowLabels_data();
    void rowLabels();
    void equalTextIsEqualShownValue();
    void commandsForChanged_data();
    void commandsForChanged();
    void sendRules();
    void payloadLengths();
    void tablePayloadsAreTheBuilders();
    void goldenPayloads_data();
    void goldenPayloads();
    void decodeFrames_data();
    void decodeFrames();
    void decodeRoundTrip();
    void diffFixtures();
    void diffEverythingDifferent();
};

// Each image byte belongs to exactly one field element or one reserved range,
// and ownerOf names that owner.
void tst_FieldTable::everyByteNamedOnce()
{
    // One counter per image byte; after both passes every counter must be exactly 1, so a byte
    // claimed twice or never claimed is reported with its offset.
    std::vector<int> owners(kImageSize, 0);
    forEachImageElement([&](const FieldRef &r) {
        const int at = offsetOf(r);
        // A two-byte element claims both of its bytes, and ownerOf must report each byte's
        // position inside the element, 0 and then 1.
        for (int b = 0; b < field(r.id).width; ++b) {
            ++owners[size_t(at + b)];
            const ByteOwner o = ownerOf(at + b);
            QCOMPARE(int(o.kind), int(ByteOwner::Element));
            QVERIFY(o.ref == r);
            QCOMPARE(o.byteInElement, b);
        }
    });
    int reservedBytes = 0;
    // Reserved ranges are walked separately, and ownerOf must name each byte's range by its index
    // k.
    for (int k = 0; k < kReservedCount; ++k) {
        for (int at = kReserved[k].offset; at < kReserved[k].offset + kReserved[k].length; ++at) {
            ++owners[size_t(at)];
            QCOMPARE(int(ownerOf(at).kind), int(ByteOwner::Reserved));
            QCOMPARE(ownerOf(at).reserved, k);
            ++reservedBytes;
        }
    }
    // The failure label prints the offset in hex padded to three digits, e.g. "byte 0x009".
    for (int at = 0; at < kImageSize; ++at)
        QVERIFY2(owners[size_t(at)] == 1, qPrintable(QStringLiteral("byte 0x%1").arg(at, 3, 16, QLatin1Char('0'))));
    // The layout's reserved ranges: 6 + 1 + 10 + 10 + 18 + 1793 bytes.
    QCOMPARE(reservedBytes, 1838);
    // Offset -1 and offset kImageSize lie just outside the image and must belong to no element or
    // range.
    QCOMPARE(int(ownerOf(-1).kind), int(ByteOwner::Outside));
    QCOMPARE(int(ownerOf(kImageSize).kind), int(ByteOwner::Outside));
}

// Offsets worked out by hand from the layout (31·c + b, row by row, last index fastest).
void tst_FieldTable::offsetsFromTheLayout_data()
{
    QTest::addColumn<FieldRef>("ref");
    QTest::addColumn<int>("offset");
    // Channel index 2 and band 30 give element 31·2 + 30 = 92; at two bytes each from the EQ_Freq
    // base 0x07C that is 0x07C + 184 = 0x134.
    QTest::newRow("EQ_Freq ch3 band 31") << FieldRef(FieldId::EQ_Freq, 2, 30) << 0x07C + 2 * (62 + 30);
    // Channel 1 and band 30 give element 31 + 30 = 61, which is 122 bytes after 0x07C: 124 + 122 =
    // 246 = 0x0F6.
    QTest::newRow("EQ_Freq ch2 band 31") << FieldRef(FieldId::EQ_Freq, 1, 30) << 0x0F6;
    QTest::newRow("Mix_Matrix page 1 input 0 output 9") << FieldRef(FieldId::Mix_Matrix, 1, 0, 9) << 0x783;
    // EQ_Q is one byte per element: from its base 0x554 (see editChannel_data), element 9·31 + 30
    // = 309 lands at 1364 + 309 = 1673 = 0x689.
    QTest::newRow("EQ_Q ch10 band 31, last EQ byte") << FieldRef(FieldId::EQ_Q, 9, 30) << 0x689;
    // Per-channel fields such as LowShift_Gain take one byte per channel: 0x720 + 9 = 0x729, the
    // last byte before the matrix base 0x72A.
    QTest::newRow("LowShift_Gain ch10, before the matrix") << FieldRef(FieldId::LowShift_Gain, 9) << 0x729;
    QTest::newRow("Input_Phase page 4 input 7") << FieldRef(FieldId::Input_Phase, 4, 7) << 0x8E1;
    QTest::newRow("Input_Gain 4") << FieldRef(FieldId::Input_Gain, 4) << 0x012;
    QTest::newRow("Input_Sensitivity 6") << FieldRef(FieldId::Input_Sensitivity, 6) << 0x8FD;
    QTest::newRow("Auto_Source_Switch, last named byte") << FieldRef(FieldId::Auto_Source_Switch) << 0x8FE;
}

void tst_FieldTable::offsetsFromTheLayout()
{
    QFETCH(FieldRef, ref);
    QFETCH(int, offset);
    // Checks both directions, the table's offset for the reference and that the byte at that
    // offset maps back to the same reference.
    QCOMPARE(offsetOf(ref), offset);
    QVERIFY(ownerOf(offset).ref == ref);
}

// Writing an element through its named accessor changes exactly the table's
// bytes of it, little-endian, and the table reads back what the accessor wrote.
void tst_FieldTable::offsetsEqualAccessors()
{
    ParamImage img;
    int elements = 0;
    forEachImageElement([&](const FieldRef &r) {
        ++elements;
        // A failed QVERIFY inside the lambda only returns from the lambda, so this check skips the
        // remaining elements instead of reporting one failure for each of them.
        if (QTest::currentTestFailed())
            return;
        // Clearing before each element lets the count below see exactly the bytes this one write
        // changed.
        img.clear();
        const bool wide = field(r.id).width == 2;
        // Distinct high and low bytes expose the byte order: 0xA1B2 must appear as 0xB2 at the
        // offset and 0xA1 after it, while a single byte is written as 0xC3.
        const int v = wide ? 0xA1B2 : 0xC3;
        viaAccessor(img, r, v);
        const int at = offsetOf(r);
        int touched = 0;
        // Counts every nonzero byte of the whole image, so a write that spills onto a neighbour
        // fails even when the element itself reads back right.
        for (int k = 0; k < kImageSize; ++k)
            touched += img[k] != 0;
        QVERIFY2(touched == field(r.id).width, qPrintable(refName(r)));
        QVERIFY2(img[at] == (wide ? 0xB2 : 0xC3), qPrintable(refName(r)));
        if (wide)
            QVERIFY2(img[at + 1] == 0xA1, qPrintable(refName(r)));
        // The table's read and the accessor must both return the written value.
        QCOMPARE(read(img, r), v);
        QCOMPARE(viaAccessor(img, r), v);
    });
    // 9 single fields, 5 input gains, 7 sensitivities, 6 x 10 channel fields,
    // 12 x 10 crossover and shelf fields, 3 x 310 band fields, 400 matrix points, 40 phases.
    QCOMPARE(elements, 9 + 5 + 7 + 60 + 120 + 930 + 400 + 40);
}

// Byte -> element -> byte, and element number -> element -> number.
void tst_FieldTable::offsetRoundTrip()
{
    // For each byte of an element, the element's offset plus the byte's position inside it must
    // land back on that same byte.
    for (int at = 0; at < kImageSize; ++at) {
        const ByteOwner o = ownerOf(at);
        if (o.kind == ByteOwner::Element)
            QCOMPARE(offsetOf(o.ref) + o.byteInElement, at);
    }
    for (int f = 0; f < kFieldCount; ++f) {
        const FieldId id = FieldId(f);
        // Each field's name must map back to its id through fieldNamed.
        QCOMPARE(int(fieldNamed(QLatin1String(field(id).name))), f);
        // Every element number from 0 up to the field's element count converts to a valid
        // reference and back to the same number.
        for (int n = 0; n < elementCount(field(id)); ++n) {
            const FieldRef r = elementAt(id, n);
            QVERIFY(valid(r));
            QCOMPARE(linearIndex(r), n);
        }
    }
    // A name absent from the table yields FieldId::Count, the id past the last field.
    QCOMPARE(int(fieldNamed(QStringLiteral("EQ_Band"))), int(FieldId::Count));
}

void tst_FieldTable::invalidRefsAddressNothing()
{
    // Each entry has an index beyond its field's range, an index on a field of lower rank, or the
    // Count id.
    const FieldRef bad[] = {
        FieldRef(FieldId::EQ_Freq, 10, 0),     FieldRef(FieldId::EQ_Freq, 0, 31),
        FieldRef(FieldId::Mix_Matrix, 5, 0, 0), FieldRef(FieldId::Mix_Matrix, 0, 8, 0),
        FieldRef(FieldId::Source, 1),          FieldRef(FieldId::CH_Volume, -1),
        FieldRef(FieldId::Input_Sensitivity, 7), FieldRef(FieldId::Count),
        FieldRef(FieldId::CH_Volume, 256), // not channel 0 by truncation
    };
    ParamImage img;
    // Defaults give the image nonzero contents, so a stray write by any of the bad references
    // would show in the comparison below.
    img.loadDefaults();
    const ParamImage before = img;
    // Each bad reference must have no offset, must read as -1, and must refuse a write.
    for (const FieldRef &r : bad) {
        QVERIFY(!valid(r));
        QCOMPARE(offsetOf(r), -1);
        QCOMPARE(read(img, r), -1);
        QVERIFY(!write(img, r, 1));
    }
    QVERIFY(img == before);
    // Console-side state has no image address.
    QCOMPARE(offsetOf(FieldRef(FieldId::EQ_Saved_Gain, 0, 0)), -1);
    // A write of a console-side field to a bare ParamImage returns false and leaves the image
    // unchanged.
    QVERIFY(!write(img, FieldRef(FieldId::Solo_State, 0), 1));
    QVERIFY(img == before);
}

void tst_FieldTable::writeClampsToRange_data()
{
    QTest::addColumn<FieldRef>("ref");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::newRow("EQ gain in range") << FieldRef(FieldId::EQ_Gain, 9, 30) << 120 << 120;
    // Gain counts tenths of a dB with 150 as 0 dB (see display_data), so 300 is +15 dB, the top,
    // and 400 is clamped to it.
    QTest::newRow("EQ gain above +15 dB") << FieldRef(FieldId::EQ_Gain, 9, 30) << 400 << 300;
    QTest::newRow("EQ Q below 0.4") << FieldRef(FieldId::EQ_Q, 0, 0) << 0 << 4;
    QTest::newRow("EQ frequency below 20 Hz") << FieldRef(FieldId::EQ_Freq, 3, 3) << 5 << 20;
    QTest::newRow("EQ frequency above 20 kHz") << FieldRef(FieldId::EQ_Freq, 3, 3) << 70000 << 20000;
    QTest::newRow("negative volume") << FieldRef(FieldId::CH_Volume, 4) << -5 << 0;
    // Volume 600 is 0 dB, the top of the range, so the largest u16 is stored as 600.
    QTest::newRow("master volume above 0 dB") << FieldRef(FieldId::Master_Volume) << 65535 << 600;
    QTest::newRow("input gain up to +3 dB") << FieldRef(FieldId::Input_Gain, 2) << 631 << 630;
    // Every matrix value above 100 means off, and the write stores that as the single value 0x80.
    QTest::newRow("matrix point above off") << FieldRef(FieldId::Mix_Matrix, 4, 7, 9) << 200 << 0x80;
    QTest::newRow("role above off") << FieldRef(FieldId::Output_Role, 1) << 40 << 28;
    QTest::newRow("delay above 668 cm") << FieldRef(FieldId::CH_Delay, 0) << 1000 << 668;
    // Sensitivity limits differ by input index: 85 is the floor on index 0, 33 the top on index 1
    // and 70 the top on index 4, while 120 is kept on index 6.
    QTest::newRow("HI sensitivity below 85") << FieldRef(FieldId::Input_Sensitivity, 0) << 50 << 85;
    QTest::newRow("AUX-2 sensitivity above 33") << FieldRef(FieldId::Input_Sensitivity, 1) << 50 << 33;
    QTest::newRow("digital sensitivity above 70") << FieldRef(FieldId::Input_Sensitivity, 4) << 200 << 70;
    QTest::newRow("HI CH7-8 sensitivity at 120") << FieldRef(FieldId::Input_Sensitivity, 6) << 120 << 120;
}

void tst_FieldTable::writeClampsToRange()
{
    QFETCH(FieldRef, ref);
    QFETCH(int, value);
    QFETCH(int, stored);
    ParamImage img;
    // write returns true even when it had to clamp; the stored value is the clamped one, checked
    // through both the table and the accessor.
    QVERIFY(write(img, ref, value));
    QCOMPARE(read(img, ref), stored);
    QCOMPARE(viaAccessor(img, ref), stored);
}

void tst_FieldTable::consoleSideState()
{
    // A Store holds console-side state next to Param_Image, so writes here reach fields that a
    // bare ParamImage refuses.
    Store s;
    // Saved gains clamp on the EQ gain scale: 400 becomes 300.
    QVERIFY(write(s, FieldRef(FieldId::EQ_Saved_Gain, 2, 3), 400));
    QCOMPARE(int(s.EQ_Saved_Gain[2][3]), 300);
    // Writing one direction of the link table leaves the mirrored entry untouched.
    QVERIFY(write(s, FieldRef(FieldId::Link_Table, 3, 4), 1));
    QCOMPARE(int(s.Link_Table[3][4]), 1);
    QCOMPARE(int(s.Link_Table[4][3]), 0);
    // 7 is above the link-mode range and is stored as 2.
    QVERIFY(write(s, FieldRef(FieldId::Link_Mode, 9), 7));
    QCOMPARE(int(s.Link_Mode[9]), 2);
    QVERIFY(write(s, FieldRef(FieldId::Sync_Groups, 9, 3), 1));
    QCOMPARE(int(s.Sync_Groups[9][3]), 1);
    QVERIFY(write(s, FieldRef(FieldId::Delay_Unit_Cm), 0));
    QCOMPARE(s.Delay_Unit_Cm, 0);
    QCOMPARE(read(s, FieldRef(FieldId::Delay_Unit_Cm)), 0);
    QCOMPARE(read(s, FieldRef(FieldId::Scene_Names, 2, 4)), int('3')); // "Mode3"
    // Image fields through the store land in Param_Image.
    QVERIFY(write(s, FieldRef(FieldId::HPF_Freq, 5), 80));
    QCOMPARE(int(s.Param_Image.HPF_Freq(5)), 80);
    QCOMPARE(read(s, FieldRef(FieldId::HPF_Freq, 5)), 80);
    // Reading a store-only field from the bare image gives -1.
    QCOMPARE(read(s.Param_Image, FieldRef(FieldId::Link_Mode, 9)), -1);
}

void tst_FieldTable::display_data()
{
    QTest::addColumn<FieldRef>("ref");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("inCm");
    QTest::addColumn<QString>("text");
    const FieldRef gain(FieldId::EQ_Gain, 2, 11);
    const FieldRef point(FieldId::Mix_Matrix, 1, 2, 3);
    const FieldRef delay(FieldId::CH_Delay, 0);
    // EQ gain counts tenths of a dB from 150: (120 - 150) / 10 = -3.0 dB, and (300 - 150) / 10 =
    // 15.0 dB.
    QTest::newRow("EQ gain -3 dB") << gain << 120 << true << true << "-3.0 dB";
    QTest::newRow("EQ gain +15 dB") << gain << 300 << true << true << "15.0 dB";
    QTest::newRow("EQ frequency") << FieldRef(FieldId::EQ_Freq, 0, 0) << 1000 << true << true << "1000 Hz";
    // Q is stored ten times over: 30 shows as 3.0 and 4 as 0.4.
    QTest::newRow("Q 3.0") << FieldRef(FieldId::EQ_Q, 0, 0) << 30 << true << true << "Q 3.0";
    QTest::newRow("Q 0.4") << FieldRef(FieldId::EQ_Q, 0, 0) << 4 << true << true << "Q 0.4";
    // Volumes count tenths of a dB up from -60: 600 is 0.0 dB, 0 is -60.0 dB, and the mix volume
    // row below shows 1 as -59.9 dB.
    QTest::newRow("volume 0 dB") << FieldRef(FieldId::CH_Volume, 0) << 600 << true << true << "0.0 dB";
    QTest::newRow("volume -60 dB") << FieldRef(FieldId::Master_Volume) << 0 << true << true << "-60.0 dB";
    QTest::newRow("input gain +3 dB") << FieldRef(FieldId::Input_Gain, 4) << 630 << true << true << "3.0 dB";
    QTest::newRow("shelf -12 dB") << FieldRef(FieldId::LowShift_Gain, 2) << 0 << true << true << "-12.0 dB";
    QTest::newRow("delay cm") << delay << 668 << true << true << "668 cm";
    // With delayInCm false, the same 668 cm is shown in milliseconds, and 34 cm shows as 1.00 ms.
    QTest::newRow("delay ms, longest") << delay << 668 << true << false << "20.00 ms";
    QTest::newRow("delay ms, 34 cm") << delay << 34 << true << false << "1.00 ms";
    QTest::newRow("matrix point 50 %") << point << 50 << true << true << "50 %";
    QTest::newRow("matrix point 100 %") << point << 100 << true << true << "100 %";
    // Every value above 100 shows as Off, whether it is 101, 0x80 or 200.
    QTest::newRow("matrix point 101 off") << point << 101 << true << true << "Off";
    QTest::newRow("matrix point 0x80 off") << point << 0x80 << true << true << "Off";
    QTest::newRow("matrix point 200 off, Chinese") << point << 200 << false << true << "关闭";
    QTest::newRow("role FL-Woofer") << FieldRef(FieldId::Output_Role, 2) << 3 << true << true << "FL-Woofer";
    QTest::newRow("role, Chinese") << FieldRef(FieldId::Output_Role, 2) << 3 << false << true << "前左低频";
    // An enumerated value beyond its list shows the raw number together with how it is read.
    QTest::newRow("role above 27 is off") << FieldRef(FieldId::Output_Role, 2) << 40 << true << true << "40 (read as OFF)";
    QTest::newRow("filter type Link") << FieldRef(FieldId::LPF_Type, 0) << 1 << true << true << "Link";
    QTest::newRow("filter type Chinese") << FieldRef(FieldId::HPF_Type, 0) << 0 << false << true << "巴特沃斯";
    QTest::newRow("slope -24") << FieldRef(FieldId::HPF_Slope, 0) << 3 << true << true << "-24dB/Oct";
    QTest::newRow("high-pass switched off") << FieldRef(FieldId::HPF_Off, 0) << 1 << true << true << "Off";
    QTest::newRow("high-pass on") << FieldRef(FieldId::HPF_Off, 0) << 0 << true << true << "On";
    QTest::newRow("channel phase inverted") << FieldRef(FieldId::CH_Phase, 0) << 1 << true << true << "Inverted";
    QTest::newRow("input phase normal, Chinese") << FieldRef(FieldId::Input_Phase, 0, 0) << 0 << false << true
                                                 << "正常";
    QTest::newRow("source BT") << FieldRef(FieldId::Source) << 2 << true << true << "BT";
    QTest::newRow("source out of range") << FieldRef(FieldId::Source) << 7 << true << true << "7 (read as HI)";
    QTest::newRow("mix volume off") << FieldRef(FieldId::Mix_Volume) << 0 << true << true << "Off";
    QTest::newRow("mix volume 1") << FieldRef(FieldId::Mix_Volume) << 1 << true << true << "-59.9 dB";
    QTest::newRow("mix step L-1") << FieldRef(FieldId::Mix_Step) << 0 << true << true << "L-1";
    QTest::newRow("mix step L-6") << FieldRef(FieldId::Mix_Step) << 5 << true << true << "L-6";
    QTest::newRow("noise gate level 3, Chinese") << FieldRef(FieldId::NoiseGate_Level) << 3 << false << true << "3级";
    QTest::newRow("noise gate off") << FieldRef(FieldId::NoiseGate_Level) << 0 << true << true << "Off";
    // A HI sensitivity is shown as two voltages, and indices 5 and 6 below use the same form.
    QTest::newRow("HI sensitivity 85") << FieldRef(FieldId::Input_Sensitivity, 0) << 85 << true << true
                                       << "8.0 V / 12.0 V";
    QTest::newRow("HI sensitivity 100") << FieldRef(FieldId::Input_Sensitivity, 5) << 100 << true << true
                                        << "7.0 V / 10.5 V";
    QTest::newRow("HI sensitivity 120") << FieldRef(FieldId::Input_Sensitivity, 6) << 120 << true << true
                                        << "5.7 V / 8.5 V";
    QTest::newRow("AUX-2 sensitivity 15") << FieldRef(FieldId::Input_Sensitivity, 1) << 15 << true << true << "3.3 V";
    QTest::newRow("optical sensitivity 70") << FieldRef(FieldId::Input_Sensitivity, 3) << 70 << true << true
                                            << "7.0 dB";
    QTest::newRow("firmware version") << FieldRef(FieldId::Firmware_Version) << 17 << true << true << "17";
    QTest::newRow("link mode EQ only") << FieldRef(FieldId::Link_Mode, 0) << 1 << true << true << "EQ only";
    // 0xFF on Link_Base shows as none.
    QTest::newRow("link base none, Chinese") << FieldRef(FieldId::Link_Base) << 0xFF << false << true << "无";
    // Saved gains use the EQ gain scale, so 150 shows as 0.0 dB.
    QTest::newRow("saved gain") << FieldRef(FieldId::EQ_Saved_Gain, 0, 0) << 150 << true << true << "0.0 dB";
    QTest::newRow("solo on, Chinese") << FieldRef(FieldId::Solo_State, 0) << 1 << false << true << "打开";
}

void tst_FieldTable::display()
{
    QFETCH(FieldRef, ref);
    QFETCH(int, value);
    QFETCH(bool, english);
    QFETCH(bool, inCm);
    QFETCH(QString, text);
    // valueText depends only on the reference, the value and these two options; no image is
    // involved.
    DisplayOptions opt;
    opt.english = english;
    opt.delayInCm = inCm;
    QCOMPARE(valueText(ref, value, opt), text);
}

void tst_FieldTable::rowLabels_data()
{
    QTest::addColumn<FieldRef>("ref");
    QTest::addColumn<int>("role3"); // role of channel 3 in the image, -1 for the default
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("label");
    QTest::newRow("EQ band gain") << FieldRef(FieldId::EQ_Gain, 2, 11) << -1 << true
                                  << "CH3 FL-Woofer · EQ band 12 · gain";
    QTest::newRow("EQ band gain, Chinese") << FieldRef(FieldId::EQ_Gain, 2, 11) << -1 << false
                                           << "CH3 前左低频 · EQ 频段12 · 增益";
    // 28 is beyond the last role, 27, so the label shows OFF for channel 3.
    QTest::newRow("role from the image") << FieldRef(FieldId::EQ_Q, 2, 0) << 28 << true << "CH3 OFF · EQ band 1 · Q";
    QTest::newRow("high-pass frequency") << FieldRef(FieldId::HPF_Freq, 0) << -1 << true
                                         << "CH1 FL-Tweeter · high-pass · frequency";
    QTest::newRow("low shelf gain, Chinese") << FieldRef(FieldId::LowShift_Gain, 9) << -1 << false
                                             << "CH10 单通道超低 · 低架 · 增益";
    QTest::newRow("matrix point") << FieldRef(FieldId::Mix_Matrix, 1, 2, 9) << -1 << true
                                  << "LOW · input 3 · CH10 Subwoofer · mix level";
    QTest::newRow("input gain") << FieldRef(FieldId::Input_Gain, 4) << -1 << true << "COAX · input gain";
    QTest::newRow("master volume") << FieldRef(FieldId::Master_Volume) << -1 << true << "master volume";
    QTest::newRow("sensitivity, Chinese") << FieldRef(FieldId::Input_Sensitivity, 5) << -1 << false
                                          << "高电平 CH3-4 · 输入灵敏度";
    QTest::newRow("noise gate level") << FieldRef(FieldId::NoiseGate_Level) << -1 << true << "noise gate · level";
    QTest::newRow("sync group") << FieldRef(FieldId::Sync_Groups, 2, 1) << -1 << true
                                << "CH3 FL-Woofer · group 2 · sync";
}

void tst_FieldTable::rowLabels()
{
    QFETCH(FieldRef, ref);
    QFETCH(int, role3);
    QFETCH(bool, english);
    QFETCH(QString, label);
    // Defaults give each channel a role, which the label shows; role3, when not negative,
    // overrides the role of channel index 2.
    ParamImage img;
    img.loadDefaults();
    if (role3 >= 0)
        img.Output_Role(2) = uint8_t(role3);
    QCOMPARE(rowLabel(ref, img, english), label);
}

// Two stored values show the same text exactly when their shown values are
// equal, for every field, in both languages: so the compare, which works on
// shown values, reports a row exactly when the console would show a change.
void tst_FieldTable::equalTextIsEqualShownValue()
{
    // Every field id is covered, console-side fields included.
    for (int f = 0; f < kFieldCount; ++f) {
        const Field &fd = field(FieldId(f));
        // Only the first element of each field is tried, except for Input_Sensitivity, whose
        // ranges differ by index (see writeClampsToRange_data), so indices 0 to 6 are all checked.
        std::vector<FieldRef> refs{elementAt(fd.id, 0)};
        if (fd.id == FieldId::Input_Sensitivity)
            for (int k = 1; k < 7; ++k)
                refs.push_back(FieldRef(fd.id, k));
        // Byte fields are tried over every byte value; two-byte fields are tried up to 1300 and
        // then at 20000, 20001 and 65535.
        const int top = fd.width == 1 ? 255 : 1300;
        for (const FieldRef &r : refs) {
            for (const bool english : {true, false}) {
                DisplayOptions opt;
                opt.english = english;
                QHash<QString, int> shownOfText;
                QHash<int, QString> textOfShown;
                std::vector<int> values;
                for (int v = 0; v <= top; ++v)
                    values.push_back(v);
                if (fd.width == 2)
                    values.insert(values.end(), {20000, 20001, 65535});
                for (const int v : values) {
                    const QString t = valueText(r, v, opt);
                    const int s = shown(r, v);
                    // The shown value must give the same text as the raw value it came from.
                    QVERIFY2(valueText(r, s, opt) == t, qPrintable(refName(r) + " " + t));
                    const QString what = QStringLiteral("%1 value %2 text %3").arg(refName(r)).arg(v).arg(t);
                    // Together the two hashes check that the mapping is one to one: a text seen
                    // before must map to the same shown value, and a shown value must map to the
                    // same text.
                    QVERIFY2(shownOfText.value(t, s) == s, qPrintable(what));
                    QVERIFY2(textOfShown.value(s, t) == t, qPrintable(what));
                    shownOfText.insert(t, s);
                    textOfShown.insert(s, t);
                }
            }
        }
    }
}

void tst_FieldTable::commandsForChanged_data()
{
    QTest::addColumn<QVector<FieldRef>>("changed");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("uncarried");
    // Three fields of one band collapse into one call for that band.
    QTest::newRow("one band, three fields") << QVector<FieldRef>{FieldRef(FieldId::EQ_Gain, 2, 11),
                                                                  FieldRef(FieldId::EQ_Freq, 2, 11),
                                                                  FieldRef(FieldId::EQ_Q, 2, 11)}
                                            << QStringList{"CMD_EQ_BAND(2, 11)"} << QStringList{};
    // Calls come out sorted by channel and then band, whatever the input order.
    QTest::newRow("two bands of two channels")
        << QVector<FieldRef>{FieldRef(FieldId::EQ_Q, 3, 0), FieldRef(FieldId::EQ_Gain, 2, 30),
                             FieldRef(FieldId::EQ_Freq, 3, 0)}
        << QStringList{"CMD_EQ_BAND(2, 30)", "CMD_EQ_BAND(3, 0)"} << QStringList{};
    // A role choice: the roles go before the crossovers they preset.
    QTest::newRow("role with its preset")
        << QVector<FieldRef>{FieldRef(FieldId::LPF_Off, 8), FieldRef(FieldId::HPF_Freq, 8),
                             FieldRef(FieldId::Output_Role, 8), FieldRef(FieldId::LPF_Freq, 8),
                             FieldRef(FieldId::HPF_Off, 8)}
        << QStringList{"CMD_OUTPUT_ROLES()", "CMD_HPF(8)", "CMD_LPF(8)"} << QStringList{};
    // Two phases on one page need only one call for that page, and each page gets its own call.
    QTest::newRow("matrix point and phases of two pages")
        << QVector<FieldRef>{FieldRef(FieldId::Input_Phase, 1, 3), FieldRef(FieldId::Input_Phase, 2, 0),
                             FieldRef(FieldId::Mix_Matrix, 1, 2, 9), FieldRef(FieldId::Input_Phase, 1, 5)}
        << QStringList{"CMD_MATRIX_POINT(1, 2, 9)", "CMD_INPUT_PHASE(1)", "CMD_INPUT_PHASE(2)"} << QStringList{};
    // The high shelf comes before the low shelf, and both sensitivities share one call.
    QTest::newRow("shelves and sensitivities")
        << QVector<FieldRef>{FieldRef(FieldId::LowShift_Freq, 0), FieldRef(FieldId::Input_Sensitivity, 6),
                             FieldRef(FieldId::HighShift_Gain, 0), FieldRef(FieldId::Input_Sensitivity, 0)}
        << QStringList{"CMD_HIGH_SHELF(0)", "CMD_LOW_SHELF(0)", "CMD_INPUT_SENSITIVITY()"} << QStringList{};
    // Fields with no carrier are reported as uncarried, in a fixed order and once each;
    // Link_Mode[3] appears twice in the input but once in the output.
    QTest::newRow("fields no command carries")
        << QVector<FieldRef>{FieldRef(FieldId::Link_Mode, 3), FieldRef(FieldId::CH_Volume, 4),
                             FieldRef(FieldId::Input_Status), FieldRef(FieldId::EQ_Saved_Gain, 0, 0),
                             FieldRef(FieldId::Firmware_Version), FieldRef(FieldId::Link_Mode, 3)}
        << QStringList{"CMD_CHANNEL_VOLUME(4)"}
        << QStringList{"Firmware_Version", "Input_Status", "EQ_Saved_Gain[0][0]", "Link_Mode[3]"};
    // Single fields come out in a fixed order, not in the order given.
    QTest::newRow("single fields") << QVector<FieldRef>{FieldRef(FieldId::Auto_Source_Switch),
                                                         FieldRef(FieldId::NoiseGate_On), FieldRef(FieldId::Source),
                                                         FieldRef(FieldId::NoiseGate_Level),
                                                         FieldRef(FieldId::Master_Volume)}
                                   << QStringList{"CMD_SOURCE_SELECT()", "CMD_MASTER_VOLUME()", "CMD_NOISE_GATE()",
                                                  "CMD_AUTO_SOURCE_SWITCH()"}
                                   << QStringList{};
}

void tst_FieldTable::commandsForChanged()
{
    QFETCH(QVector<FieldRef>, changed);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, uncarried);
    // commandsFor takes a std::vector, so the QVector row is copied into one.
    std::vector<FieldRef> refs(changed.begin(), changed.end());
    const commands::Plan plan = commands::commandsFor(refs);
    QCOMPARE(callTexts(plan.calls), calls);
    QCOMPARE(refNames(plan.uncarried), uncarried);
    // The order does not depend on the order the changes came in.
    std::reverse(refs.begin(), refs.end());
    const commands::Plan again = commands::commandsFor(refs);
    QCOMPARE(callTexts(again.calls), calls);
    QCOMPARE(refNames(again.uncarried), uncarried);
}

void tst_FieldTable::sendRules()
{
    // The shelves go whenever the port is open; everything else once synchronised.
    for (int f = 0; f < kImageFieldCount; ++f) {
        // Only image fields are looped over here, since those are the ones that name a carrier
        // command.
        const FieldId id = FieldId(f);
        // A field counts as a shelf by its carrier command, not by its name.
        const bool shelf = field(id).carrier == CommandId::HighShelf || field(id).carrier == CommandId::LowShelf;
        QCOMPARE(commands::sendWhen(id) == SendWhen::PortOpen, shelf);
    }
    QVERIFY(commands::sendWhen(FieldId::HighShift_Gain) == SendWhen::PortOpen);
    // A factory reset may go with the port merely open, while a system reset waits for
    // synchronisation.
    QVERIFY(commands::find(proto::kWrite, proto::FactoryReset)->when == SendWhen::PortOpen);
    QVERIFY(commands::find(proto::kWrite, proto::SystemReset)->when == SendWhen::Synchronised);
}

// Payload lengths of the command set, kind and code included.
void tst_FieldTable::payloadLengths()
{
    // The expected payload length of each command, by its name.
    const QHash<QString, int> lengths{
        {"CMD_SYSTEM_RESET", 3},       {"CMD_SOURCE_SELECT", 3},       {"CMD_INPUT_GAIN", 5},
        {"CMD_CHANNEL_VOLUME", 5},     {"CMD_CHANNEL_MUTE", 4},        {"CMD_HPF", 8},
        {"CMD_LPF", 8},                {"CMD_EQ_BAND", 9},             {"CMD_CHANNEL_DELAY", 5},
        {"CMD_CHANNEL_PHASE", 4},      {"CMD_EQ_BYPASS", 4},           {"CMD_MATRIX_POINT", 6},
        {"CMD_MASTER_VOLUME", 4},      {"CMD_SCENE_SAVE", 19},         {"CMD_SCENE_RECALL", 3},
        {"CMD_SCENE_DELETE", 3},       {"CMD_NOISE_GATE", 4},          {"CMD_STORED_BLOCK_WRITE", 132},
        {"CMD_OUTPUT_ROLES", 12},      {"CMD_INPUT_PHASE", 10},        {"CMD_LIVE_BLOCK_WRITE", 131},
        {"CMD_HIGH_SHELF", 6},         {"CMD_LOW_SHELF", 6},           {"CMD_MIX_VOLUME", 4},
        {"CMD_MIX_STEP", 3},           {"CMD_INPUT_SENSITIVITY", 9},   {"CMD_FACTORY_RESET", 3},
        {"CMD_FIRMWARE_FRAME", 516},   {"CMD_AUTO_SOURCE_SWITCH", 3},  {"CMD_SCENE_NAMES_READ", 2},
        {"CMD_STORED_BLOCK_READ", 4},  {"CMD_IDENTITY_READ", 2},       {"CMD_LIVE_BLOCK_READ", 3},
        {"CMD_SYNC_BLOCK_READ", 3},
    };
    // Equal counts, together with the contains check below, mean that the table and this list name
    // the same commands.
    QCOMPARE(commands::commandCount(), lengths.size());
    for (int i = 0; i < commands::commandCount(); ++i) {
        const commands::CommandInfo &c = commands::commandAt(i);
        const QString name = QString::fromLatin1(c.name);
        QVERIFY2(lengths.contains(name), qPrintable(name));
        QCOMPARE(commands::payloadLength(c), lengths.value(name));
        // find by kind and code must return this very entry, so no two commands share a kind and a
        // code.
        QVERIFY(commands::find(c.kind, c.code) == &c);
    }
}

// For every carried element, the payload the table describes is the one the
// builder writes, on an image where neighbouring values differ.
void tst_FieldTable::tablePayloadsAreTheBuilders()
{
    Builders b;
    // In the scrambled image neighbouring elements hold different values, so a builder that reads
    // the wrong element writes a different payload.
    b.store.Param_Image = scrambled(7);
    // Some matrix points off, one above 0x80, to see the off bit.
    b.store.Param_Image.Mix_Matrix(0, 0, 0) = 0x80;
    b.store.Param_Image.Mix_Matrix(4, 7, 9) = 0xC8;
    int carried = 0;
    forEachImageElement([&](const FieldRef &r) {
        const Call c = commands::carrierOf(r);
        // Elements without a carrier are skipped, and so is everything after the first failure,
        // because QVERIFY only leaves the lambda.
        if (c.id == CommandId::None || QTest::currentTestFailed())
            return;
        ++carried;
        // The builder's output for the same call; an empty result means it wrote no frame.
        const QByteArray built = b.payloadOf(c);
        QVERIFY2(!built.isEmpty(), qPrintable(commands::callText(c)));
        // The payload the table computes from the image alone must equal the builder's byte for
        // byte.
        QVERIFY2(commands::payloadOf(c, b.store.Param_Image) == built,
                 qPrintable(commands::callText(c) + " " + built.toHex()));
    });
    // 1571 is the element total counted in offsetsEqualAccessors.
    QCOMPARE(carried, 1571 - 2); // all but the firmware version and the input status
}

// Payloads from the table alone, pinned to the wire format.
void tst_FieldTable::goldenPayloads_data()
{
    QTest::addColumn<FieldRef>("ref");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("channel 3 volume 600") << FieldRef(FieldId::CH_Volume, 2) << QByteArray::fromHex("0504025802");
    QTest::newRow("EQ band 1 of channel 1") << FieldRef(FieldId::EQ_Q, 0, 0) << QByteArray::fromHex("05080000140096001e");
    QTest::newRow("high-pass of channel 1") << FieldRef(FieldId::HPF_Type, 0)
                                            << QByteArray::fromHex("0506000014000301");
    QTest::newRow("low-pass of channel 10") << FieldRef(FieldId::LPF_Slope, 9)
                                            << QByteArray::fromHex("05070900204e0301");
    QTest::newRow("roles") << FieldRef(FieldId::Output_Role, 5) << QByteArray::fromHex("0517010203050607080c1312");
    QTest::newRow("master volume") << FieldRef(FieldId::Master_Volume) << QByteArray::fromHex("050d5802");
    QTest::newRow("high shelf of channel 2") << FieldRef(FieldId::HighShift_Freq, 1)
                                             << QByteArray::fromHex("055101140078");
    QTest::newRow("matrix point off") << FieldRef(FieldId::Mix_Matrix, 1, 2, 9) << QByteArray::fromHex("050c01020980");
}

void tst_FieldTable::goldenPayloads()
{
    QFETCH(FieldRef, ref);
    QFETCH(QByteArray, payload);
    // A default image with one matrix point switched off, so the row for that point carries the
    // off value.
    ParamImage img;
    img.loadDefaults();
    img.Mix_Matrix(1, 2, 9) = 0x80;
    // carrierOf picks the call that carries the element, and payloadOf builds it from the image
    // without any frame writer.
    QCOMPARE(commands::payloadOf(commands::carrierOf(ref), img).toHex(), payload.toHex());
}

void tst_FieldTable::decodeFrames_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("text"); // empty: refused
    // Filler for the block-write and firmware rows; the expected texts only state their lengths.
    const QByteArray block(128, '\x11');
    const QByteArray chunk(512, '\x22');
    QTest::newRow("EQ band") << QByteArray::fromHex("0508020be80378001e") << true
                             << "CH3 band 12: 1000 Hz, -3.0 dB, Q 3.0";
    QTest::newRow("EQ band, Chinese") << QByteArray::fromHex("0508020be80378001e") << false
                                      << "CH3 频段12: 1000 Hz, -3.0 dB, Q 3.0";
    QTest::newRow("high-pass") << QByteArray::fromHex("0506000014000301") << true
                               << "CH1: Butterworth, 20 Hz, -24dB/Oct, Off";
    QTest::newRow("matrix point off") << QByteArray::fromHex("050c01020980") << true << "LOW input 3 CH10: Off";
    QTest::newRow("matrix point on") << QByteArray::fromHex("050c00000032") << true << "HI input 1 CH1: 50 %";
    QTest::newRow("input phases, page not sent") << QByteArray::fromHex("05200001000000000000") << true
                                                 << "input 1 Normal, input 2 Inverted, input 3 Normal, input 4 Normal, "
                                                    "input 5 Normal, input 6 Normal, input 7 Normal, input 8 Normal";
    QTest::newRow("master volume") << QByteArray::fromHex("050d5802") << true << "0.0 dB";
    QTest::newRow("low shelf") << QByteArray::fromHex("055209204e78") << true << "CH10: 20000 Hz, 0.0 dB";
    QTest::newRow("recall slot 1") << QByteArray::fromHex("050f01") << true << "slot 1";
    // An empty text still marks an accepted payload; only a null text means refused.
    QTest::newRow("system reset") << QByteArray::fromHex("050101") << true << "";
    QTest::newRow("read-back block 5") << QByteArray::fromHex("06aa05") << true << "block 5";
    QTest::newRow("live block write") << QByteArray::fromHex("054103") + block << true << "block 3 (128 bytes)";
    QTest::newRow("firmware frame 258") << QByteArray::fromHex("05b00102") + chunk << true
                                        << "frame 258 (512 bytes)";
    // The refused rows cover out-of-range indices, a short payload, an unknown code, bad slots and
    // blocks, a missing confirmation, a wrong kind and an empty payload.
    QTest::newRow("refused: channel 10 does not exist") << QByteArray::fromHex("05080a0be80378001e") << true
                                                        << QString();
    QTest::newRow("refused: band 32") << QByteArray::fromHex("0508021fe80378001e") << true << QString();
    QTest::newRow("refused: one byte short") << QByteArray::fromHex("0508020be8037800") << true << QString();
    QTest::newRow("refused: unknown code") << QByteArray::fromHex("051200") << true << QString();
    QTest::newRow("refused: slot 0") << QByteArray::fromHex("050f00") << true << QString();
    QTest::newRow("refused: slot 10") << QByteArray::fromHex("05110a") << true << QString();
    QTest::newRow("refused: factory reset without its confirmation")
        << QByteArray::fromHex("05a500") << true << QString();
    QTest::newRow("refused: read of block 32") << QByteArray::fromHex("06aa20") << true << QString();
    QTest::newRow("refused: neither write nor read") << QByteArray::fromHex("070d5802") << true << QString();
    QTest::newRow("refused: empty") << QByteArray() << true << QString();
}

void tst_FieldTable::decodeFrames()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, english);
    QFETCH(QString, text);
    commands::Decoded d;
    const bool ok =
        commands::decode(reinterpret_cast<const uint8_t *>(payload.constData()), payload.size(), d);
    // A null expected text means decode must refuse the payload; otherwise describe must produce
    // exactly that text.
    QCOMPARE(ok, !text.isNull());
    if (ok)
        QCOMPARE(commands::describe(d, english), text);
}

// Every payload the builders write decodes to the shown values of the
// elements it carries, and the element that asked for it is among them.
void tst_FieldTable::decodeRoundTrip()
{
    Builders b;
    // A different seed from tablePayloadsAreTheBuilders, so a second set of values is tried.
    b.store.Param_Image = scrambled(11);
    forEachImageElement([&](const FieldRef &r) {
        const Call c = commands::carrierOf(r);
        if (c.id == CommandId::None || QTest::currentTestFailed())
            return;
        const QByteArray p = b.payloadOf(c);
        commands::Decoded d;
        // Every payload a builder writes must decode.
        QVERIFY2(commands::decode(reinterpret_cast<const uint8_t *>(p.constData()), p.size(), d),
                 qPrintable(p.toHex()));
        bool found = false;
        for (const commands::Decoded::Value &v : d.values) {
            FieldRef located = v.ref;
            if (!v.located) { // only the page of the input phases travels outside the payload
                QCOMPARE(int(v.ref.id), int(FieldId::Input_Phase));
                // The missing page is taken from the element that asked for the call.
                located.at[0] = r.at[0];
            }
            // As shown: an off matrix point travels with bit 7 set.
            QCOMPARE(shown(located, v.value), shown(located, read(b.store.Param_Image, located)));
            // found records that the requesting element is among the decoded values.
            found = found || located == r;
        }
        QVERIFY2(found, qPrintable(refName(r)));
    });
}

void tst_FieldTable::diffFixtures()
{
    ParamImage a;
    a.loadDefaults();
    // An image compared with itself gives no rows.
    QVERIFY(diff(a, a).empty());

    // One field apart.
    ParamImage b = a;
    // 120 against the default 150 gives exactly one row, holding both values.
    b.EQ_Gain(2, 11) = 120;
    ImageDiff d = diff(a, b);
    QCOMPARE(int(d.fields.size()), 1);
    QVERIFY(d.fields[0].ref == FieldRef(FieldId::EQ_Gain, 2, 11));
    QCOMPARE(d.fields[0].a, 150);
    QCOMPARE(d.fields[0].b, 120);
    QVERIFY(d.reserved.empty());

    // Only the high byte of a u16 apart.
    b = a;
    // 20256 differs from 20000 only in the high byte, and that must still give one field row
    // rather than a reserved-byte row.
    b.EQ_Freq(9, 30) = uint16_t(20000 + 256);
    d = diff(a, b);
    QCOMPARE(int(d.fields.size()), 1);
    QVERIFY(d.fields[0].ref == FieldRef(FieldId::EQ_Freq, 9, 30));
    QCOMPARE(d.fields[0].b, 20256);

    // Reserved bytes apart, at both ends of the reserved space.
    b = a;
    // 0x009 and 0xFFF are reserved bytes, and their rows come in offset order.
    b[0x009] = 7;
    b[0xFFF] = 1;
    d = diff(a, b);
    QVERIFY(d.fields.empty());
    QCOMPARE(int(d.reserved.size()), 2);
    QCOMPARE(d.reserved[0].offset, 0x009);
    QCOMPARE(int(d.reserved[0].b), 7);
    QCOMPARE(d.reserved[1].offset, 0xFFF);

    // Every matrix point above 100 is off: 101, 0x80 and 200 are one value.
    a.Mix_Matrix(0, 0, 0) = 101;
    a.Mix_Matrix(4, 7, 9) = 0x80;
    b = a;
    b.Mix_Matrix(0, 0, 0) = 200;
    b.Mix_Matrix(4, 7, 9) = 0xFF;
    // Every value compared here shows as Off on both sides, so there are no rows.
    QVERIFY(diff(a, b).empty());
    // 100 is a real level, so this one point now differs.
    b.Mix_Matrix(4, 7, 9) = 100;
    d = diff(a, b);
    QCOMPARE(int(d.fields.size()), 1);
    QVERIFY(d.fields[0].ref == FieldRef(FieldId::Mix_Matrix, 4, 7, 9));

    // Other values that show alike: roles above 27, nonzero flags.
    b = a;
    // Roles 28 and 40 both show as OFF, so swapping them gives no row, and the flag change shows
    // alike as well.
    b.Output_Role(9) = 28;
    a.Output_Role(9) = 40;
    b.HPF_Off(3) = 2;
    QVERIFY(diff(a, b).empty());
}

void tst_FieldTable::diffEverythingDifferent()
{
    ParamImage a, b;
    // b is all 0xFF, while a is default-constructed.
    std::memset(b.data(), 0xFF, kImageSize);
    ImageDiff d;
    // The form of diff that fills a caller's ImageDiff.
    diff(a, b, d);
    // Every element shows a different value (0 against the top of its width);
    // rows come in image order, once each.
    QCOMPARE(int(d.fields.size()), 1571);
    // Strictly rising offsets show both image order and that no element repeats.
    for (size_t k = 1; k < d.fields.size(); ++k)
        QVERIFY(offsetOf(d.fields[k - 1].ref) < offsetOf(d.fields[k].ref));
    // One row per reserved byte: 1838, as counted in everyByteNamedOnce.
    QCOMPARE(int(d.reserved.size()), 1838);
    // The first row is a one-byte element, and it reads the top byte value.
    QCOMPARE(d.fields.front().b, 0xFF);
    // The second form reuses its vectors and starts empty.
    diff(a, a, d);
    QVERIFY(d.empty());
}

// The one channel a set of edited bytes belongs to, by the wire layout:
// image offsets, then the console-side bytes after the image.
void tst_FieldTable::editChannel_data()
{
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<int>("channel");
    // Field bases in the image: EQ gain at 0x2E8 follows the 620 bytes of EQ frequency from 0x07C,
    // and EQ Q at 0x554 follows the 620 bytes of gain.
    const int eqGain = 0x2E8, eqQ = 0x554, hpfType = 0x6B2, lowShiftGain = 0x720, mix = 0x72A;
    // Channel index 2, band 11: 2·kBands + 11 two-byte elements after the gain base, and both
    // bytes belong to channel 2.
    QTest::newRow("CH3 band 12 gain, both bytes") << QList<int>{eqGain + 2 * (2 * kBands + 11), eqGain + 2 * (2 * kBands + 11) + 1} << 2;
    // The gain and the Q belong to the same channel, so 9 is returned.
    QTest::newRow("gain and Q of one channel") << QList<int>{eqGain + 2 * (9 * kBands + 30), eqQ + 9 * kBands} << 9;
    // One byte per channel, so hpfType + 4 and hpfType + 5 belong to channels 4 and 5, and no
    // single channel is returned.
    QTest::newRow("two channels") << QList<int>{hpfType + 4, hpfType + 5} << -1;
    QTest::newRow("last channel field, last channel") << QList<int>{lowShiftGain + 9} << 9;
    // A matrix point belongs to no channel.
    QTest::newRow("matrix point") << QList<int>{mix + 3} << -1;
    QTest::newRow("master volume") << QList<int>{0x01E} << -1;
    QTest::newRow("channel field and master") << QList<int>{hpfType + 1, 0x01E} << -1;
    // Console-side bytes are numbered from kImageSize on; this is the high byte of channel 4's
    // saved gain for band 3.
    QTest::newRow("saved gain, high byte") << QList<int>{kImageSize + side::EQ_Saved_Gain + 2 * (4 * kBands + 3) + 1} << 4;
    // The link entry at row 1, column 6 ties two channels, so there is no single channel.
    QTest::newRow("link between two channels") << QList<int>{kImageSize + side::Link_Table + 1 * kChannels + 6} << -1;
    QTest::newRow("link mode") << QList<int>{kImageSize + side::Link_Mode + 6} << 6;
    // Four group bytes per channel: 7·4 + 2 is channel 7, group 2.
    QTest::newRow("group of a channel") << QList<int>{kImageSize + side::Sync_Groups + 7 * 4 + 2} << 7;
    QTest::newRow("solo") << QList<int>{kImageSize + side::Solo_State + 1} << 1;
    QTest::newRow("master mute") << QList<int>{kImageSize + side::Master_Mute_On} << -1;
    // With no offsets there is no channel.
    QTest::newRow("nothing") << QList<int>{} << -1;
}

void tst_FieldTable::editChannel()
{
    QFETCH(QList<int>, offsets);
    QFETCH(int, channel);
    std::vector<uint16_t> o;
    // editChannelOf takes a vector of 16-bit offsets, so the list is converted one by one.
    for (int x : offsets)
        o.push_back(uint16_t(x));
    QCOMPARE(editChannelOf(o), channel);
}

// Runs the tests without creating an application object; none of these tests needs widgets or an
// event loop.
QTEST_APPLESS_MAIN(tst_FieldTable)
#include "tst_field_table.moc"
