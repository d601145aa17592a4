// The parameter image is a wire and file format: offsets, widths, byte order
// and defaults are checked against the machine's layout, not against our code.
#include "model/encodings.h"
#include "model/store.h"

#include <QtTest>

using namespace kx;

// Checks the parameter image's byte layout from outside: the default bytes after loadDefaults,
// where each named field accessor writes and in what byte order, the 128-byte block interface, the
// console-side state Store keeps beside the image, and the value-to-text conversions.
class tst_Store : public QObject
{
    Q_OBJECT

private slots:
    void defaultBytes_data();
    void defaultBytes();
    void fieldOffsets_data();
    void fieldOffsets();
    void reservedStayZero();
    void blocks();
    void consoleSideDefaults();
    void texts_data();
    void texts();
};

// Bytes of a fresh image after loading defaults, at fixed offsets.
void tst_Store::defaultBytes_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    // Two-byte fields are little-endian: 20 Hz is 0x0014, stored as 14 00.
    QTest::newRow("EQ_Freq ch1 bands 1-2 (20, 25 Hz)") << 0x07C << QByteArray::fromHex("14001900");
    QTest::newRow("EQ_Freq ch1 band 3 is 32 Hz") << 0x080 << QByteArray::fromHex("2000");
    // Bands are indexed channel * 31 + band, so channel 10 band 31 is 9 * 31 + 30 = 309, at two
    // bytes each.
    QTest::newRow("EQ_Freq ch10 band 31 (20000 Hz)") << 0x07C + 2 * 309 << QByteArray::fromHex("204e");
    QTest::newRow("EQ_Gain ch1 band1 (150)") << 0x2E8 << QByteArray::fromHex("9600");
    QTest::newRow("EQ_Q ch1 band1 (30)") << 0x554 << QByteArray::fromHex("1e");
    // EQ_Q uses one byte per band, so the same index 309 is added without doubling.
    QTest::newRow("EQ_Q ch10 band31 (30)") << 0x554 + 309 << QByteArray::fromHex("1e");
    QTest::newRow("Master_Volume 600") << 0x01E << QByteArray::fromHex("5802");
    QTest::newRow("Output_Role list") << 0x020 << QByteArray::fromHex("010203050607080c1312");
    QTest::newRow("CH_Volume ch1 600") << 0x02A << QByteArray::fromHex("5802");
    QTest::newRow("CH_Volume ch10 600") << 0x03C << QByteArray::fromHex("5802");
    QTest::newRow("HPF_Freq 20 Hz") << 0x68A << QByteArray::fromHex("1400");
    // Ten consecutive one-byte values check the same default for every channel.
    QTest::newRow("HPF_Slope 3") << 0x69E << QByteArray::fromHex("03030303030303030303");
    QTest::newRow("HPF_Off 1") << 0x6A8 << QByteArray::fromHex("01010101010101010101");
    QTest::newRow("HPF_Type 0") << 0x6B2 << QByteArray::fromHex("00000000000000000000");
    QTest::newRow("HighShift 20 Hz, gain 120") << 0x6BC << QByteArray::fromHex("1400");
    QTest::newRow("HighShift_Gain 120") << 0x6D0 << QByteArray::fromHex("78787878787878787878");
    QTest::newRow("LPF_Freq 20000 Hz") << 0x6DA << QByteArray::fromHex("204e");
    // Twenty bytes span LPF_Slope and the field after it, so these rows also require the two
    // fields to be adjacent.
    QTest::newRow("LPF_Slope/Off") << 0x6EE << QByteArray::fromHex("0303030303030303030301010101010101010101");
    // 18 is channel index 9 times two bytes.
    QTest::newRow("LowShift_Freq ch10 20000") << 0x70C + 18 << QByteArray::fromHex("204e");
    QTest::newRow("LowShift_Gain 120") << 0x720 << QByteArray::fromHex("78787878787878787878");
    QTest::newRow("Mix_Matrix starts zero") << 0x72A << QByteArray::fromHex("0000");
}

void tst_Store::defaultBytes()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    Store s;
    s.loadDefaults();
    // Reads bytes.size() bytes straight from the image's storage at offset, so each row checks
    // exactly the bytes it lists. Comparing in hex gives a readable difference on failure.
    const QByteArray got(reinterpret_cast<const char *>(s.Param_Image.data()) + offset, bytes.size());
    QCOMPARE(got.toHex(), bytes.toHex());
}

// Writing a field through its name lands at the layout's offset, little-endian.
void tst_Store::fieldOffsets_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");
    // EQ_Freq(1, 30) lands at 0x07C + 2 * (1 * 31 + 30) = 0x0F6.
    QTest::newRow("EQ_Freq ch2 band31") << "EQ_Freq" << 0x0F6 << 2;
    QTest::newRow("Mix_Matrix page1 in0 out9") << "Mix_Matrix" << 0x783 << 1;
    QTest::newRow("EQ_Gain ch9 band0") << "EQ_Gain" << 0x2E8 + 2 * (31 * 9) << 2;
    QTest::newRow("EQ_Q ch3 band4") << "EQ_Q" << 0x554 + 31 * 3 + 4 << 1;
    QTest::newRow("CH_Delay ch9") << "CH_Delay" << 0x048 + 18 << 2;
    QTest::newRow("Input_Gain 4") << "Input_Gain" << 0x00A + 8 << 2;
    // 39 is 4 * 8 + 7, for page 4, input 7.
    QTest::newRow("Input_Phase page4 in7") << "Input_Phase" << 0x8BA + 39 << 1;
    QTest::newRow("Input_Sensitivity 6") << "Input_Sensitivity" << 0x8F7 + 6 << 1;
    QTest::newRow("Mix_Volume") << "Mix_Volume" << 0x8F4 << 2;
    QTest::newRow("Auto_Source_Switch") << "Auto_Source_Switch" << 0x8FE << 1;
    QTest::newRow("LPF_Type ch9") << "LPF_Type" << 0x702 + 9 << 1;
}

void tst_Store::fieldOffsets()
{
    QFETCH(QString, field);
    QFETCH(int, offset);
    QFETCH(int, width);
    // A fresh ParamImage is all zero, which the count of touched bytes below relies on.
    ParamImage img;
    // 0xA1B2 has no zero byte, so a two-byte field must change exactly two bytes, with its low
    // byte 0xB2 first.
    const uint16_t v = width == 2 ? 0xA1B2 : 0xC3;
    if (field == "EQ_Freq") img.EQ_Freq(1, 30) = v; // channel 2, band 31
    else if (field == "Mix_Matrix") img.Mix_Matrix(1, 0, 9) = uint8_t(v);
    else if (field == "EQ_Gain") img.EQ_Gain(9, 0) = v;
    else if (field == "EQ_Q") img.EQ_Q(3, 4) = uint8_t(v);
    else if (field == "CH_Delay") img.CH_Delay(9) = v;
    else if (field == "Input_Gain") img.Input_Gain(4) = v;
    else if (field == "Input_Phase") img.Input_Phase(4, 7) = uint8_t(v);
    else if (field == "Input_Sensitivity") img.Input_Sensitivity(6) = uint8_t(v);
    else if (field == "Mix_Volume") img.Mix_Volume() = v;
    else if (field == "Auto_Source_Switch") img.Auto_Source_Switch() = uint8_t(v);
    else if (field == "LPF_Type") img.LPF_Type(9) = uint8_t(v);
    else QFAIL("unknown field");

    // Counting every nonzero byte catches an accessor that writes the right offset but also spills
    // into a neighbour or writes a second place.
    int touched = 0;
    for (int k = 0; k < kImageSize; ++k)
        touched += img[k] != 0;
    QCOMPARE(touched, width);
    if (width == 2) {
        QCOMPARE(int(img[offset]), 0xB2);
        QCOMPARE(int(img[offset + 1]), 0xA1);
    } else {
        QCOMPARE(int(img[offset]), 0xC3);
    }
}

// A single-scene file of the defaults: reserved ranges all zero.
void tst_Store::reservedStayZero()
{
    Store s;
    s.loadDefaults();
    // The ranges are inclusive. 0x8FF to 0xFFF is the tail after Auto_Source_Switch at 0x8FE, up
    // to the end of the 4096-byte image.
    const struct { int from, to; } reserved[] = {
        {0x002, 0x007}, {0x009, 0x009}, {0x014, 0x01D}, {0x072, 0x07B}, {0x8E2, 0x8F3}, {0x8FF, 0xFFF}};
    for (auto r : reserved)
        for (int k = r.from; k <= r.to; ++k)
            QVERIFY2(s.Param_Image[k] == 0, qPrintable(QString::number(k, 16)));
}

void tst_Store::blocks()
{
    Store s;
    uint8_t data[kBlockSize];
    for (int k = 0; k < kBlockSize; ++k)
        data[k] = uint8_t(k + 1);
    // Block 31 is the last: 31 * 128 = 3968, so its 128 bytes valued 1 to 128 end at 4095 with
    // 128, and the byte before it stays 0.
    s.Param_Image.setBlock(31, data);
    // Scene_Images share the same block interface, and block 0 covers bytes 0 to 127 only.
    s.Scene_Images[8].setBlock(0, data);
    QCOMPARE(int(s.Param_Image[128 * 31]), 1);
    QCOMPARE(int(s.Param_Image[4095]), 128);
    QCOMPARE(int(s.Param_Image[128 * 31 - 1]), 0);
    QCOMPARE(int(s.Scene_Images[8][127]), 128);
    QCOMPARE(int(s.Scene_Images[8][128]), 0);
    // block(n) points into the image's own storage at n * 128.
    QVERIFY(s.Param_Image.block(3) == s.Param_Image.data() + 384);
}

void tst_Store::consoleSideDefaults()
{
    Store s;
    // Set before the reset to show that resetSceneNames writes only the name and its terminator,
    // six bytes for "Mode3".
    s.Scene_Names[2][6] = 'x'; // beyond the 6 bytes the default name writes
    s.loadDefaults();
    s.resetSceneNames();
    QCOMPARE(QByteArray(s.Scene_Names[0]), QByteArray("Mode1"));
    QCOMPARE(QByteArray(s.Scene_Names[8]), QByteArray("Mode9"));
    QCOMPARE(s.Scene_Names[2][6], 'x');
    QCOMPARE(int(s.Scene_Name_Valid[4]), 0);
    // EQ_Saved_Gain defaults to 150, the flat gain that eqGainText shows as 0.0.
    QCOMPARE(int(s.EQ_Saved_Gain[9][30]), 150);
    QCOMPARE(int(s.PEQ_Mode), 1);
    QCOMPARE(s.Delay_Unit_Cm, 1);
    QCOMPARE(int(s.Current_Channel), 0);
}

void tst_Store::texts_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    // Volume reads as (value - 600) / 10 dB, so 455 gives -14.5dB. Input gain uses the same text,
    // so 630 gives 3.0dB.
    QTest::newRow("volume 600") << volumeText(600) << "0.0dB";
    QTest::newRow("volume 0") << volumeText(0) << "-60.0dB";
    QTest::newRow("volume 455") << volumeText(455) << "-14.5dB";
    QTest::newRow("input gain 630") << volumeText(630) << "3.0dB";
    // EQ gain is (value - 150) / 10 without a unit, so 123 gives -2.7.
    QTest::newRow("eq gain 123") << eqGainText(123) << "-2.7";
    QTest::newRow("eq gain 150") << eqGainText(150) << "0.0";
    QTest::newRow("eq gain 300") << eqGainText(300) << "15.0";
    QTest::newRow("q 30") << qText(30) << "3.0";
    QTest::newRow("q 4") << qText(4) << "0.4";
    // Shelf gain is value / 10 - 12 dB, so 150 gives 3.0dB.
    QTest::newRow("shelf 150") << shelfGainText(150) << "3.0dB";
    QTest::newRow("shelf 0") << shelfGainText(0) << "-12.0dB";
    QTest::newRow("freq 1000") << freqText(1000) << "1000";
    QTest::newRow("delay 120 cm") << delayText(120, true) << "120";
    // A delay in cm prints the value itself. The millisecond rows pin the text for 667 and for
    // 668, together with 100 and 0.
    QTest::newRow("delay 100 ms") << delayText(100, false) << "2.94";
    QTest::newRow("delay 668 ms") << delayText(668, false) << "20.00";
    QTest::newRow("delay 667 ms") << delayText(667, false) << "19.62";
    QTest::newRow("delay 0 ms") << delayText(0, false) << "0.00";
    // volumeFromDb inverts volumeText and rounds: -0.04 dB is -0.4 steps, which rounds to 600.
    QTest::newRow("volume from -14.5 dB") << QString::number(volumeFromDb(-14.5)) << "455";
    QTest::newRow("volume from -0.04 dB rounds") << QString::number(volumeFromDb(-0.04)) << "600";
}

void tst_Store::texts()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

QTEST_APPLESS_MAIN(tst_Store)
#include "tst_store.moc"
