// The main window form built on a bare QWidget: every child's class, name,
// geometry and settings against the layout tables of the window, the three
// stacking points, the focus rules and the widget tables. Expected values are
// typed here from the layout document, not taken from the form's own tables.
#include "forms/look_book.h"
#include "forms/tarnell_form.h"
#include "forms/widget_tables.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <memory>

namespace
{

// x positions per band: Edit_EQ_Freq_N, Edit_EQ_Q_N, Edit_EQ_Gain_N,
// Slider_EQ_Gain_Bar_N, BT_LED_N, Edit_Label_N.
// clang-format off
const int kBandX[31][6] = {
    { 224,  225,  225,  231,  235,  250}, // 1
    { 258,  258,  258,  265,  269,  274}, // 2
    { 291,  292,  292,  299,  302,  302}, // 3
    { 325,  325,  325,  332,  336,  328}, // 4
    { 358,  358,  358,  366,  369,  354}, // 5
    { 391,  390,  391,  399,  402,  380}, // 6
    { 424,  424,  425,  432,  436,  404}, // 7
    { 458,  457,  458,  465,  469,  428}, // 8
    { 490,  490,  491,  499,  503,  450}, // 9
    { 524,  523,  523,  532,  536,  472}, // 10
    { 558,  557,  557,  565,  569,  498}, // 11
    { 591,  591,  591,  599,  602,  526}, // 12
    { 624,  624,  624,  632,  636,  552}, // 13
    { 657,  657,  657,  665,  668,  572}, // 14
    { 689,  689,  690,  698,  702,  594}, // 15
    { 723,  723,  723,  732,  735,  620}, // 16
    { 757,  757,  757,  764,  767,  644}, // 17
    { 790,  790,  790,  797,  800,  670}, // 18
    { 823,  823,  824,  830,  833,  692}, // 19
    { 857,  856,  857,  864,  868,  716}, // 20
    { 890,  889,  889,  897,  901,  752}, // 21
    { 922,  922,  923,  930,  934,  774}, // 22
    { 957,  956,  956,  964,  967,  798}, // 23
    { 989,  989,  989,  997, 1001,  822}, // 24
    {1022, 1022, 1023, 1030, 1034,  846}, // 25
    {1055, 1057, 1057, 1064, 1067,  868}, // 26
    {1089, 1089, 1090, 1097, 1100,  892}, // 27
    {1123, 1123, 1123, 1130, 1134,  914}, // 28
    {1156, 1157, 1156, 1163, 1167,  936}, // 29
    {1189, 1190, 1190, 1197, 1200,  962}, // 30
    {1223, 1222, 1223, 1231, 1235,  990}, // 31
};

// x positions per channel: BT_CHN, BT_CH_NAME_N, Edit_CHVol_N,
// Slider_CHVol_Bar_N, BT_Sync_A<NN>k, BT_SOLO_N, BT_Phase_N, BT_Mute_N,
// Edit_CHDelay_N. Channel 2's group buttons 2 ... 4 sit at 220, one pixel
// left of its group 1 button.
const int kChannelX[10][9] = {
    {  29,   21,   17,   22,   96,   78,   77,   77,   63}, // 1
    { 156,  147,  145,  148,  221,  202,  201,  201,  190}, // 2
    { 280,  272,  268,  274,  346,  328,  327,  327,  312}, // 3
    { 405,  399,  394,  399,  472,  454,  454,  454,  441}, // 4
    { 530,  523,  520,  524,  595,  576,  578,  578,  564}, // 5
    { 655,  649,  647,  652,  723,  704,  706,  706,  696}, // 6
    { 780,  774,  770,  776,  847,  824,  830,  830,  816}, // 7
    { 905,  899,  895,  903,  972,  952,  955,  954,  943}, // 8
    {1031, 1025, 1023, 1027, 1098, 1078, 1080, 1080, 1069}, // 9
    {1161, 1155, 1151, 1159, 1229, 1208, 1210, 1210, 1201}, // 10
};
// clang-format on
enum ChannelColumn { Button, Name, Volume, Slider, Sync, Solo, Phase, Mute, Delay };

// Captions the ten channel-name buttons start with, channel 1 first; texts_data checks
// BT_CH_NAME_1 to BT_CH_NAME_10 against them in order, and some captions repeat.
const char *const kRoleCaptions[10] = {"前左全频", "前右全频", "后左全频", "后右全频", "中置",
                                       "单超低",   "后右全频", "前左全频", "后左全频", "前右全频"};

// Every picture the program may name.
const char kImageCatalogue[] =
    "AUXEnter.png AUXEnter_EN.png AUXNor.png AUXNor_EN.png AUXOn.png AUXOn_EN.png AUX_2CH.png "
    "AUX_2CH_EN.png AllocMapEnter.png AllocMapEnter_EN.png AllocMapNor.png AllocMapNor_EN.png "
    "AllocMapOn.png AllocMapOn_EN.png AuxDispEnter.png AuxDispEnter_EN.png AuxDispNor.png "
    "AuxDispNor_EN.png AuxDispOn.png AuxDispOn_EN.png BT_2CH.png BT_2CH_EN.png BtEnter.png "
    "BtEnter_EN.png BtNor.png BtNor_EN.png BtOn.png BtOn_EN.png CH1Enter.png CH2Enter.png "
    "CH3Enter.png CH4Enter.png CH5Enter.png CH6Enter.png CH7Enter.png CH8Enter.png CH9Enter.png "
    "CH10Enter.png CH1Nor.png CH2Nor.png CH3Nor.png CH4Nor.png CH5Nor.png CH6Nor.png CH7Nor.png "
    "CH8Nor.png CH9Nor.png CH10Nor.png CH1On.png CH2On.png CH3On.png CH4On.png CH5On.png CH6On.png "
    "CH7On.png CH8On.png CH9On.png CH10On.png CHMuteEnter.png CHMuteNor.png CHMuteOn.png "
    "CHPhaseInv.png CHPhaseInv_EN.png CHPhaseNonInv.png CHPhaseNonInvEnter.png "
    "CHPhaseNonInvEnter_EN.png CHPhaseNonInv_EN.png CHThumbNor.png CHThumbOn.png COAX_2CH.png "
    "COAX_2CH_EN.png CarCH1On.png CarCH2On.png CarCH3On.png CarCH4On.png CarCH5On.png CarCH6On.png "
    "CarCH7On.png CarCH8On.png CarCH9On.png CarCH10On.png CarMapNor.png CarMapNor_EN.png CarNor.png "
    "CoaxEnter.png CoaxEnter_EN.png CoaxNor.png CoaxNor_EN.png CoaxOn.png CoaxOn_EN.png "
    "ConnectNor.png ConnectNor_EN.png ConnectOn.png ConnectOn_EN.png Disconnect.png Disconnect_EN.png "
    "DownNor.png DownOn.png EqBypassEnter.png EqBypassEnter_EN.png EqBypassNor.png EqBypassNor_EN.png "
    "EqBypassOn.png EqBypassOn_EN.png EqGrapEnter.png EqGrapEnter_EN.png EqGrapNor.png "
    "EqGrapNor_EN.png EqGrapOn.png EqGrapOn_EN.png EqResetEnter.png EqResetEnter_EN.png "
    "EqResetNor.png EqResetNor_EN.png EqResetOn.png EqResetOn_EN.png EqThumbNor.png EqThumbOn.png "
    "G2.png GainForm.png GainForm_En.png HI_8CH.png HI_8CH_EN.png H_Nor.png H_On.png HlEnter.png "
    "HlEnter_EN.png HlNor.png HlNor_EN.png HlOn.png HlOn_EN.png L_Nor.png L_On.png LedNor.png "
    "LedOn.png Loggic.png MainBackGround.png MainBackGround_EN.png MainClose.png MainCloseEnter.png "
    "MainCloseOn.png MainMin.png MainMinEnter.png MainMinOn.png MainThumbNor.png MainThumbOn.png "
    "Marker.png MatrixDisEnable.png MatrixEnable.png MenuOptiNor.png MenuOptiNor_EN.png "
    "MenuOptiOn.png MenuOptiOn_EN.png MenuSceneNor.png MenuSceneNor_EN.png MenuSceneOn.png "
    "MenuSceneOn_EN.png O3.png OP_2CH.png OP_2CH_EN.png OptiEnter.png OptiEnter_EN.png OptiNor.png "
    "OptiNor_EN.png OptiOn.png OptiOn_EN.png P4.png Pause.png PeqEnter.png PeqEnter_EN.png PeqNor.png "
    "PeqNor_EN.png PeqOn.png PeqOn_EN.png Play.png PreThumbNor.png PreThumbOn.png R1.png S_Nor.png "
    "S_On.png SenceManage.png SliderHorizontalNor.png SliderHorizontalOn.png SourceSetEnter.png "
    "SourceSetEnter_EN.png SourceSetNor.png SourceSetNor_EN.png SourceSetOn.png SourceSetOn_EN.png "
    "SpkHiNor.png SpkLowNor.png SpkMidNor.png UniAdjLREnter.png UniAdjLREnter_EN.png UniAdjLRNor.png "
    "UniAdjLRNor_EN.png UniAdjLROn.png UniAdjLROn_EN.png UpdownDnNor.png UpdownDnOn.png "
    "UpdownUpNor.png UpdownUpOn.png W1.png W2.png W3.png W4.png";

// Qt::WheelFocus is 15 and Qt::TabFocus is 1, so 14 is the wheel policy with the tab bit cleared:
// a click or the wheel focuses the field, Tab passes it by.
const auto kClickAndWheel = 14; // Qt::ClickFocus | wheel bit, no Qt::TabFocus

// Gives prefix1 to prefixN, so numbered("BT_CH", 3) is BT_CH1, BT_CH2, BT_CH3, and a count below 1
// gives an empty list; index i of a row's geometry or table then belongs to number i + 1.
QStringList numbered(const QString &prefix, int count)
{
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << prefix + QString::number(n);
    return names;
}

QString syncName(int channel, int group)
{
    // The channel is padded to two digits and the group follows as one: channel 7, group 3 gives
    // BT_Sync_A073; channel 10, group 4 gives BT_Sync_A104.
    return QStringLiteral("BT_Sync_A%1%2").arg(channel, 2, 10, QLatin1Char('0')).arg(group);
}

// The image of one state rule of a button sheet, "" when the sheet has no such rule.
QString stateImage(const QString &sheet, const QString &name, const QString &state)
{
    // The pattern needs "{border-image: url(:/PNG/" straight after name and state, so an empty
    // state matches only the plain rule, not :hover or :pressed, and a rule whose first
    // declaration is not border-image is not found.
    const QRegularExpression rule(QStringLiteral("QPushButton#") + QRegularExpression::escape(name) +
                                  QRegularExpression::escape(state) +
                                  QStringLiteral("\\{border-image: url\\(:/PNG/([^)]+)\\)"));
    // captured(1) is the file name after :/PNG/, or an empty string when nothing matched.
    return rule.match(sheet).captured(1);
}

// Receives the form's slots by name.
class SlotHost : public QWidget
{
    Q_OBJECT
public:
    // Counts kept by the slots below and read back by slotsAreConnectedByName; -1 marks a slider
    // value never received.
    int channel3Clicks = 0;
    int band7Value = -1;
    int delay10Returns = 0;

public slots:
    // The names follow the on_<object name>_<signal> pattern that QMetaObject::connectSlotsByName
    // matches.
    void on_BT_CH3_clicked() { ++channel3Clicks; }
    void on_Slider_EQ_Gain_Bar_7_valueChanged(int value) { band7Value = value; }
    void on_Edit_CHDelay_10_returnPressed() { ++delay10Returns; }
};

} // namespace

// Most slots inspect the one form built in initTestCase; those that need a fresh or differently
// named window build their own.
class tst_TarnellForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void windowAndChildCounts();
    void oneSheetCarriesEveryLook();
    void keepsAWindowNameGivenBefore();
    void namesAreUnique();
    void families_data();
    void families();
    void singles_data();
    void singles();
    void classRules();
    void properties_data();
    void properties();
    void fonts_data();
    void fonts();
    void texts_data();
    void texts();
    void imageStates_data();
    void imageStates();
    void sheetsNameOnlyTheirOwnWidget();
    void sheetContents_data();
    void sheetContents();
    void sheetImagesAreCatalogued();
    void menuButtonColours_data();
    void menuButtonColours();
    void stacking();
    void focusPolicies_data();
    void focusPolicies();
    void tabSkipsTheLaterFields();
    void clickFocusesALaterField();
    void passwordTakesSixCharacters();
    void unitButtonLiesOutsideTheWindow();
    void widgetTables_data();
    void widgetTables();
    void syncTable();
    void slotsAreConnectedByName();

private:
    // findChild searches all descendants by object name and returns null when none matches.
    QWidget *child(const QString &name) const { return host_->findChild<QWidget *>(name); }

    // host_ owns the form's widgets for the whole run; ui_ is filled by setupUi on it.
    std::unique_ptr<QWidget> host_;
    Ui::Tarnell ui_{};
};

void tst_TarnellForm::initTestCase()
{
    // The form is built once here and shared by every slot that uses host_ or ui_.
    host_ = std::make_unique<QWidget>();
    ui_.setupUi(host_.get());
}

void tst_TarnellForm::windowAndChildCounts()
{
    // With no name set before, setupUi names the window Tarnell; keepsAWindowNameGivenBefore
    // checks that a name set first survives.
    QCOMPARE(host_->objectName(), QStringLiteral("Tarnell"));
    QCOMPARE(host_->size(), QSize(1260, 700));
    // The window's own look is a single rule on #Tarnell that draws the background picture.
    QCOMPARE(kx::form::sheetOf(host_.get()).count(QLatin1Char('{')), 1);
    QVERIFY(kx::form::sheetOf(host_.get()).startsWith(QStringLiteral("#Tarnell{")));
    QVERIFY(kx::form::sheetOf(host_.get()).contains(QStringLiteral("url(:/PNG/MainBackGround.png)")));

    QMap<QString, int> perClass;
    for (QObject *o : host_->children())
        ++perClass[QString::fromLatin1(o->metaObject()->className())];
    // The per-class counts add up: 165 + 153 + 42 + 6 + 1 = 367, and no sixth class appears.
    QCOMPARE(host_->children().size(), 367);
    QCOMPARE(perClass.value(QStringLiteral("QLineEdit")), 165);
    QCOMPARE(perClass.value(QStringLiteral("QPushButton")), 153);
    QCOMPARE(perClass.value(QStringLiteral("QSlider")), 42);
    QCOMPARE(perClass.value(QStringLiteral("QLabel")), 6);
    QCOMPARE(perClass.value(QStringLiteral("QProgressBar")), 1);
    QCOMPARE(perClass.size(), 5);
}

// setupUi on a window already named MainConsole must keep that name and still size the window.
void tst_TarnellForm::keepsAWindowNameGivenBefore()
{
    QWidget window;
    window.setObjectName(QStringLiteral("MainConsole"));
    Ui::Tarnell ui;
    ui.setupUi(&window);
    QCOMPARE(window.objectName(), QStringLiteral("MainConsole"));
    QCOMPARE(window.size(), QSize(1260, 700));
}

// The window alone carries a sheet; every child has a look of its book, and
// each look's rules are in that sheet.
void tst_TarnellForm::oneSheetCarriesEveryLook()
{
    // bookOf finds the book the window carries; the window's whole sheet must be that book's
    // sheet.
    const kx::form::LookBook *book = kx::form::bookOf(host_.get());
    QVERIFY(book);
    QCOMPARE(host_->styleSheet(), book->styleSheet());
    QSet<int> looks;
    for (QObject *o : host_->children()) {
        // windowAndChildCounts finds only five widget classes among the children, which is what
        // the static cast relies on.
        auto *w = static_cast<QWidget *>(o);
        QVERIFY2(w->styleSheet().isEmpty(), qPrintable(w->objectName()));
        const int look = w->property(kx::form::kLookProperty).toInt();
        QVERIFY2(look >= 0, qPrintable(w->objectName()));
        QVERIFY(host_->styleSheet().contains(QStringLiteral("[kxLook=\"%1\"]").arg(look)));
        looks.insert(look);
    }
    // 367 distinct looks for 367 children: no two children share a look number.
    QCOMPARE(looks.size(), 367);
}

void tst_TarnellForm::namesAreUnique()
{
    QSet<QString> names;
    for (QObject *o : host_->children()) {
        // Every child has a non-empty name, and no name repeats.
        QVERIFY2(!o->objectName().isEmpty(), o->metaObject()->className());
        QVERIFY2(!names.contains(o->objectName()), qPrintable(o->objectName()));
        names.insert(o->objectName());
    }
    QCOMPARE(names.size(), 367);
}

void tst_TarnellForm::families_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<QRect>>("geometry");

    // One row per band family: the x comes from one column of kBandX, while y, width and height
    // are shared by all 31 bands.
    const auto bandRow = [](const char *row, const char *cls, const QString &prefix, int column, int y, int w,
                            int h) {
        QVector<QRect> g;
        for (int b = 0; b < 31; ++b)
            g << QRect(kBandX[b][column], y, w, h);
        QTest::newRow(row) << QString::fromLatin1(cls) << numbered(prefix, 31) << g;
    };
    bandRow("Edit_EQ_Freq", "QLineEdit", QStringLiteral("Edit_EQ_Freq_"), 0, 287, 33, 16);
    bandRow("Edit_EQ_Q", "QLineEdit", QStringLiteral("Edit_EQ_Q_"), 1, 305, 33, 16);
    bandRow("Edit_EQ_Gain", "QLineEdit", QStringLiteral("Edit_EQ_Gain_"), 2, 323, 33, 16);
    bandRow("Slider_EQ_Gain_Bar", "QSlider", QStringLiteral("Slider_EQ_Gain_Bar_"), 3, 352, 16, 91);
    bandRow("BT_LED", "QPushButton", QStringLiteral("BT_LED_"), 4, 450, 10, 11);

    QVector<QRect> tags;
    // Band 11's label is 20 by 20; every other band label is 18 by 18.
    for (int b = 0; b < 31; ++b)
        tags << (b + 1 == 11 ? QRect(kBandX[b][5], 180, 20, 20) : QRect(kBandX[b][5], 180, 18, 18));
    QTest::newRow("Edit_Label") << QStringLiteral("QLineEdit") << numbered(QStringLiteral("Edit_Label_"), 31)
                                << tags;

    const auto channelRow = [](const char *row, const char *cls, const QString &prefix, ChannelColumn column,
                               int y, int w, int h) {
        QVector<QRect> g;
        for (int c = 0; c < 10; ++c)
            g << QRect(kChannelX[c][column], y, w, h);
        QTest::newRow(row) << QString::fromLatin1(cls) << numbered(prefix, 10) << g;
    };
    channelRow("BT_CH", "QPushButton", QStringLiteral("BT_CH"), Button, 480, 74, 22);
    channelRow("BT_CH_NAME", "QPushButton", QStringLiteral("BT_CH_NAME_"), Name, 510, 88, 15);
    channelRow("Edit_CHVol", "QLineEdit", QStringLiteral("Edit_CHVol_"), Volume, 533, 48, 16);
    channelRow("Slider_CHVol_Bar", "QSlider", QStringLiteral("Slider_CHVol_Bar_"), Slider, 564, 16, 116);
    channelRow("BT_SOLO", "QPushButton", QStringLiteral("BT_SOLO_"), Solo, 588, 15, 15);
    channelRow("BT_Phase", "QPushButton", QStringLiteral("BT_Phase_"), Phase, 612, 31, 18);
    channelRow("BT_Mute", "QPushButton", QStringLiteral("BT_Mute_"), Mute, 632, 31, 18);
    channelRow("Edit_CHDelay", "QLineEdit", QStringLiteral("Edit_CHDelay_"), Delay, 670, 48, 16);

    // One y per sync group, the four groups stacked 16 or 17 pixels apart under each channel.
    const int syncY[4] = {538, 554, 570, 587};
    for (int k = 1; k <= 4; ++k) {
        QStringList names;
        QVector<QRect> g;
        for (int ch = 1; ch <= 10; ++ch) {
            // Channel 2's group 2 to 4 buttons sit at 220 rather than at its table x.
            const int x = (ch == 2 && k > 1) ? 220 : kChannelX[ch - 1][Sync];
            names << syncName(ch, k);
            g << QRect(x, syncY[k - 1], 15, 15);
        }
        QTest::newRow(qPrintable(QStringLiteral("BT_Sync group %1").arg(k)))
            << QStringLiteral("QPushButton") << names << g;
    }

    // The first three axis captions stand one above another at x 194; the other nine sit in a row
    // at y 242.
    const QVector<QPoint> axis = {{194, 80},  {194, 156}, {194, 230}, {212, 242},  {344, 242},  {448, 242},
                                  {688, 242}, {790, 242}, {888, 242}, {1024, 242}, {1128, 242}, {1222, 242}};
    QVector<QRect> g;
    for (const QPoint &p : axis)
        g << QRect(p, QSize(31, 18));
    QTest::newRow("Edit_L") << QStringLiteral("QLineEdit") << numbered(QStringLiteral("Edit_L_"), 12) << g;
}

void tst_TarnellForm::families()
{
    QFETCH(QString, className);
    QFETCH(QStringList, names);
    QFETCH(QVector<QRect>, geometry);
    QCOMPARE(names.size(), geometry.size());
    for (int i = 0; i < names.size(); ++i) {
        QWidget *w = child(names[i]);
        QVERIFY2(w, qPrintable(names[i] + QStringLiteral(" missing")));
        // Each widget must be a direct child of the window, not of some container.
        QCOMPARE(w->parentWidget(), host_.get());
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        // QFAIL with the name tells which of the many widgets in the row is out of place.
        if (w->geometry() != geometry[i]) QFAIL(qPrintable(names[i] + QStringLiteral(" geometry")));
    }
}

// The data tag is the widget's object name; singles looks the widget up by
// QTest::currentDataTag().
void tst_TarnellForm::singles_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    const auto row = [](const char *name, const char *cls, int x, int y, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(cls) << QRect(x, y, w, h);
    };
    // clang-format off
    row("label_2",             "QLabel",        130,   0, 115,  39);
    row("BT_SENCE",            "QPushButton",   260,  10,  60,  21);
    row("BT_OPTION",           "QPushButton",   340,  10,  60,  21);
    row("BT_CONNECT",          "QPushButton",   430,  10,  88,  21);
    row("TickBar",             "QProgressBar",  770,  20, 250,  10);
    row("BT_MIN",              "QPushButton",  1201,  17,  12,   4);
    row("BT_CLOSE",            "QPushButton",  1230,  13,  12,  12);
    row("BT_INPUT_HI",         "QPushButton",   210,  43,  98,  24);
    row("BT_INPUT_LOW",        "QPushButton",   314,  43,  98,  24);
    row("BT_INPUT_BT",         "QPushButton",   420,  43,  98,  24);
    row("BT_INPUT_OPT",        "QPushButton",   524,  43,  98,  24);
    row("BT_INPUT_COAX",       "QPushButton",   630,  43,  98,  24);
    row("Edit_Total",          "QLineEdit",       4,  84,  57,  20);
    row("Slider_Total_Bar",    "QSlider",        20, 121,  21, 116);
    row("BT_MainMute",         "QPushButton",    16, 246,  32,  18);
    row("BT_HPF_TYPE",         "QPushButton",   100,  80,  82,  17);
    row("Edit_HPF_Freq",       "QLineEdit",     100, 106,  77,  16);
    row("BT_HPF_FREQ_UP",      "QPushButton",   170, 108,  10,   7);
    row("BT_HPF_FREQ_DOWN",    "QPushButton",   170, 117,  10,   7);
    row("BT_HPF_SLOPE",        "QPushButton",   100, 135,  82,  17);
    row("BT_LPF_TYPE",         "QPushButton",   100, 199,  82,  17);
    row("Edit_LPF_Freq",       "QLineEdit",      96, 226,  79,  16);
    row("BT_LPF_FREQ_UP",      "QPushButton",   170, 227,  10,   7);
    row("BT_LPF_FREQ_DOWN",    "QPushButton",   170, 236,  10,   7);
    row("BT_LPF_SLOPE",        "QPushButton",   100, 254,  82,  17);
    row("Edit_HighShift_Freq", "QLineEdit",      23, 305,  67,  16);
    row("BT_SH_FREQ_UP",       "QPushButton",    94, 307,  10,   7);
    row("BT_SH_FREQ_DOWN",     "QPushButton",    94, 314,  10,   7);
    row("Edit_HighShift_Gain", "QLineEdit",     112, 306,  48,  16);
    row("Edit_LowShift_Freq",  "QLineEdit",      23, 351,  67,  16);
    row("BT_SL_FREQ_UP",       "QPushButton",    94, 353,  10,   7);
    row("BT_SL_FREQ_DOWN",     "QPushButton",    94, 360,  10,   7);
    row("Edit_LowShift_Gain",  "QLineEdit",     112, 352,  48,  16);
    row("label",               "QLabel",         20, 300, 161, 101);
    row("BT_PEQ",              "QPushButton",    14, 293,  74,  26);
    row("BT_EQ_RESET",         "QPushButton",   105, 293,  74,  26);
    row("BT_GEQ",              "QPushButton",    14, 329,  74,  26);
    row("BT_DISPLAY",          "QPushButton",   105, 329,  74,  26);
    row("BT_EQ_BYPASS",        "QPushButton",    14, 366,  74,  26);
    row("BT_LINK",             "QPushButton",   105, 366,  74,  26);
    row("BT_SOURCE_SET",       "QPushButton",    14, 411,  74,  26);
    row("BT_CAR_MAP",          "QPushButton",   105, 411,  74,  26);
    // BT_Unit starts at x 1260, the window's width, so it lies just outside the window.
    row("BT_Unit",             "QPushButton",  1260, 416,  15,  19);
    row("Edit_Q_SetText",      "QLineEdit",     100, 446,  48,  16);
    row("Password_Lable",      "QLabel",        600,  38, 1260, 680);
    row("label_17",            "QLabel",        384, 228, 101,  25);
    row("Edit_Password",       "QLineEdit",     494, 230,  81,  27);
    row("label_18",            "QLabel",        386, 274, 445,  25);
    row("label_19",            "QLabel",        410, 310, 529,  25);
    // clang-format on
}

void tst_TarnellForm::singles()
{
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QWidget *w = child(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w);
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    QCOMPARE(w->geometry(), geometry);
}

// Rules that hold for a whole class of children.
void tst_TarnellForm::classRules()
{
    const QSet<QString> menuButtons = {QStringLiteral("BT_HPF_TYPE"), QStringLiteral("BT_HPF_SLOPE"),
                                       QStringLiteral("BT_LPF_TYPE"), QStringLiteral("BT_LPF_SLOPE"),
                                       QStringLiteral("BT_Unit")};
    // FindDirectChildrenOnly restricts each loop to the form's own children, skipping anything the
    // widgets create inside themselves.
    for (QPushButton *b : host_->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Only the five menu buttons take focus; every other push button has Qt::NoFocus.
        if (menuButtons.contains(b->objectName()))
            QVERIFY2(b->focusPolicy() != Qt::NoFocus, qPrintable(b->objectName()));
        else
            QVERIFY2(b->focusPolicy() == Qt::NoFocus, qPrintable(b->objectName()));
    }
    for (QSlider *s : host_->findChildren<QSlider *>(QString(), Qt::FindDirectChildrenOnly)) {
        QVERIFY2(s->orientation() == Qt::Vertical, qPrintable(s->objectName()));
        QVERIFY2(s->focusPolicy() == Qt::NoFocus, qPrintable(s->objectName()));
        QCOMPARE(s->pageStep(), 1);
        QCOMPARE(s->value(), 0);
        QCOMPARE(s->minimum(), 0);
        QCOMPARE(s->tickPosition(), QSlider::NoTicks);
        const bool eq = s->objectName().startsWith(QStringLiteral("Slider_EQ_Gain_Bar_"));
        // Band gain sliders run 0 to 300, every other slider 0 to 600.
        QCOMPARE(s->maximum(), eq ? 300 : 600);
    }
    for (QLineEdit *e : host_->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly)) {
        QCOMPARE(e->alignment(), Qt::AlignCenter);
        QCOMPARE(e->layoutDirection(), Qt::LeftToRight);
        // The axis captions and band labels are read-only and take no focus; every other line edit
        // is editable.
        const bool caption = e->objectName().startsWith(QStringLiteral("Edit_L_")) ||
                             e->objectName().startsWith(QStringLiteral("Edit_Label_"));
        QVERIFY2(e->isReadOnly() == caption, qPrintable(e->objectName()));
        if (caption) QVERIFY2(e->focusPolicy() == Qt::NoFocus, qPrintable(e->objectName()));
    }
}

void tst_TarnellForm::properties_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");
    const auto row = [](const char *name, const char *property, const QVariant &expected) {
        // The tag joins name and property, such as "BT_CONNECT checkable", so rows stay unique
        // across repeated names.
        QTest::addRow("%s %s", name, property)
            << QString::fromLatin1(name) << QByteArray(property) << expected;
    };
    row("BT_CONNECT", "checkable", true);
    row("BT_CONNECT", "checked", false);
    row("BT_CONNECT", "autoRepeat", false);
    row("BT_CONNECT", "autoExclusive", false);
    for (const char *name : {"BT_HPF_FREQ_UP", "BT_HPF_FREQ_DOWN", "BT_LPF_FREQ_UP", "BT_LPF_FREQ_DOWN",
                             "BT_SH_FREQ_UP", "BT_SH_FREQ_DOWN", "BT_SL_FREQ_UP", "BT_SL_FREQ_DOWN"}) {
        // The eight step arrows repeat while held: first after 1000 ms, then every 100 ms.
        row(name, "autoRepeat", true);
        row(name, "autoRepeatDelay", 1000);
        row(name, "autoRepeatInterval", 100);
    }
    row("BT_PEQ", "autoRepeat", false);
    // Icon sizes differ from button to button, so a sample of each kind is checked.
    row("BT_SENCE", "iconSize", QSize(38, 19));
    row("BT_CONNECT", "iconSize", QSize(38, 19));
    row("BT_MIN", "iconSize", QSize(27, 27));
    row("BT_INPUT_COAX", "iconSize", QSize(109, 24));
    row("BT_MainMute", "iconSize", QSize(52, 24));
    row("BT_HPF_FREQ_DOWN", "iconSize", QSize(52, 24));
    row("BT_PEQ", "iconSize", QSize(74, 26));
    row("BT_EQ_RESET", "iconSize", QSize(71, 24));
    row("BT_CAR_MAP", "iconSize", QSize(108, 23));
    row("BT_LED_31", "iconSize", QSize(52, 24));
    row("BT_CH10", "iconSize", QSize(52, 24));
    row("BT_Sync_A104", "iconSize", QSize(52, 24));
    row("BT_Mute_7", "iconSize", QSize(52, 24));
    // The tick bar runs 0 to 100, starts at 24 and hides its text.
    row("TickBar", "maximum", 100);
    row("TickBar", "value", 24);
    row("TickBar", "textVisible", false);
    // Channel 10's slider alone has a minimum width of 10; channel 9's keeps 0 by 0.
    row("Slider_CHVol_Bar_10", "minimumSize", QSize(10, 0));
    row("Slider_CHVol_Bar_9", "minimumSize", QSize(0, 0));
    row("Edit_Password", "maxLength", 6);
    row("Edit_Password", "echoMode", int(QLineEdit::Password));
    row("Edit_Password", "contextMenuPolicy", int(Qt::NoContextMenu));
    // 32767 is QLineEdit's default maxLength, so band fields set no limit; the password field is
    // capped at 6.
    row("Edit_EQ_Q_4", "maxLength", 32767);
    for (const char *name : {"BT_HPF_TYPE", "BT_HPF_SLOPE", "BT_LPF_TYPE", "BT_LPF_SLOPE", "BT_Unit",
                             "BT_CH_NAME_1", "BT_CH_NAME_10"}) {
        row(name, "contextMenuPolicy", int(Qt::ActionsContextMenu));
        row(name, "acceptDrops", true);
    }
    // The menu buttons and the total and password fields take Qt::StrongFocus.
    row("BT_Unit", "focusPolicy", int(Qt::StrongFocus));
    row("BT_HPF_TYPE", "focusPolicy", int(Qt::StrongFocus));
    row("BT_LPF_SLOPE", "focusPolicy", int(Qt::StrongFocus));
    row("Edit_Total", "focusPolicy", int(Qt::StrongFocus));
    row("Edit_Password", "focusPolicy", int(Qt::StrongFocus));
}

void tst_TarnellForm::properties()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);
    QWidget *w = child(name);
    QVERIFY(w);
    // An invalid QVariant means the widget has no such property, which fails here instead of
    // reaching the comparison.
    const QVariant actual = w->property(property.constData());
    QVERIFY2(actual.isValid(), property.constData());
    if (expected.userType() == QMetaType::Int)
        QCOMPARE(actual.toInt(), expected.toInt()); // enums compare by value
    else
        QCOMPARE(actual, expected);
}

void tst_TarnellForm::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family"); // empty: the application default
    QTest::addColumn<int>("pointSize");  // 0: the application default
    QTest::addColumn<bool>("boldItalic");
    const QString yaHei = QStringLiteral("微软雅黑");
    const QString arial = QStringLiteral("Arial");
    // clang-format off
    QTest::newRow("label_2")             << "label_2"             << arial << 13 << true;
    QTest::newRow("Edit_Total")          << "Edit_Total"          << yaHei << 0  << false;
    QTest::newRow("BT_HPF_TYPE")         << "BT_HPF_TYPE"         << ""    << 9  << false;
    QTest::newRow("Edit_HPF_Freq")       << "Edit_HPF_Freq"       << yaHei << 10 << false;
    QTest::newRow("BT_HPF_SLOPE")        << "BT_HPF_SLOPE"        << yaHei << 9  << false;
    QTest::newRow("BT_LPF_TYPE")         << "BT_LPF_TYPE"         << ""    << 9  << false;
    QTest::newRow("Edit_LPF_Freq")       << "Edit_LPF_Freq"       << yaHei << 10 << false;
    QTest::newRow("BT_LPF_SLOPE")        << "BT_LPF_SLOPE"        << yaHei << 9  << false;
    QTest::newRow("Edit_HighShift_Freq") << "Edit_HighShift_Freq" << yaHei << 10 << false;
    QTest::newRow("Edit_LowShift_Gain")  << "Edit_LowShift_Gain"  << yaHei << 0  << false;
    QTest::newRow("BT_Unit")             << "BT_Unit"             << ""    << 11 << false;
    QTest::newRow("Edit_Q_SetText")      << "Edit_Q_SetText"      << yaHei << 9  << false;
    QTest::newRow("Edit_L_12")           << "Edit_L_12"           << arial << 8  << false;
    QTest::newRow("Edit_Label_11")       << "Edit_Label_11"       << arial << 8  << false;
    QTest::newRow("Edit_EQ_Freq_1")      << "Edit_EQ_Freq_1"      << ""    << 8  << false;
    QTest::newRow("Edit_EQ_Q_16")        << "Edit_EQ_Q_16"        << ""    << 8  << false;
    QTest::newRow("Edit_EQ_Gain_31")     << "Edit_EQ_Gain_31"     << ""    << 8  << false;
    QTest::newRow("BT_CH_NAME_1")        << "BT_CH_NAME_1"        << ""    << 7  << false;
    QTest::newRow("BT_CH_NAME_2")        << "BT_CH_NAME_2"        << ""    << 8  << false;
    QTest::newRow("Edit_CHVol_10")       << "Edit_CHVol_10"       << yaHei << 0  << false;
    QTest::newRow("Edit_CHDelay_1")      << "Edit_CHDelay_1"      << yaHei << 9  << false;
    QTest::newRow("label_17")            << "label_17"            << yaHei << 14 << false;
    QTest::newRow("label_19")            << "label_19"            << yaHei << 14 << false;
    QTest::newRow("Edit_Password")       << "Edit_Password"       << yaHei << 12 << false;
    // clang-format on
}

void tst_TarnellForm::fonts()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(bool, boldItalic);
    QWidget *w = child(name);
    QVERIFY(w);
    const QFont f = w->font();
    // An empty family or a point size of 0 in the data means the widget must keep the
    // application's default.
    QCOMPARE(f.family(), family.isEmpty() ? QApplication::font().family() : family);
    QCOMPARE(f.pointSize(), pointSize ? pointSize : QApplication::font().pointSize());
    QCOMPARE(f.bold(), boldItalic);
    QCOMPARE(f.italic(), boldItalic);
    if (boldItalic) QCOMPARE(f.weight(), 75);
}

void tst_TarnellForm::texts_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");
    const auto one = [](const char *name, const QString &text) {
        // These rows hold one name; the family rows further down hold every member, which must all
        // show the same text.
        QTest::newRow(name) << QStringList{QString::fromLatin1(name)} << text;
    };
    one("Edit_Total", QStringLiteral("0.0dB"));
    one("BT_HPF_TYPE", QStringLiteral("巴特沃斯"));
    one("Edit_HPF_Freq", QStringLiteral("20"));
    one("BT_HPF_SLOPE", QStringLiteral("关闭"));
    one("BT_LPF_TYPE", QStringLiteral("巴特沃斯"));
    one("Edit_LPF_Freq", QStringLiteral("20000"));
    one("BT_LPF_SLOPE", QStringLiteral("关闭"));
    one("Edit_HighShift_Freq", QStringLiteral("20"));
    one("Edit_HighShift_Gain", QStringLiteral("0.0dB"));
    one("Edit_LowShift_Freq", QStringLiteral("20000"));
    one("Edit_LowShift_Gain", QStringLiteral("0.0dB"));
    one("BT_Unit", QStringLiteral("cm"));
    one("Edit_Q_SetText", QStringLiteral("3.0"));
    one("label_2", QString());
    one("label", QString());
    one("Password_Lable", QString());
    one("label_17", QStringLiteral("请输入密码:"));
    one("label_18", QStringLiteral("提示：联机后请输入6位密码，然后按回车进行解锁。"));
    one("Edit_Password", QStringLiteral("******"));
    one("BT_PEQ", QString());

    // The first three are the +20, 0 and -20 captions stacked at x 194, the rest the captions
    // along y 242, in the order families_data places Edit_L_1 to Edit_L_12.
    const char *axis[12] = {"+20", "0", "-20", "20", "50", "100", "500", "1000", "2k", "5k", "10k", "20k"};
    for (int i = 0; i < 12; ++i)
        QTest::addRow("Edit_L_%d", i + 1)
            << QStringList{QStringLiteral("Edit_L_%1").arg(i + 1)} << QString::fromLatin1(axis[i]);
    for (int c = 0; c < 10; ++c)
        QTest::addRow("BT_CH_NAME_%d", c + 1)
            << QStringList{QStringLiteral("BT_CH_NAME_%1").arg(c + 1)} << QString::fromUtf8(kRoleCaptions[c]);

    // Every band label starts out reading 31, and every band's fields start at 20000, 3.0 and 0.0.
    QTest::newRow("Edit_Label_*") << numbered(QStringLiteral("Edit_Label_"), 31) << QStringLiteral("31");
    QTest::newRow("Edit_EQ_Freq_*") << numbered(QStringLiteral("Edit_EQ_Freq_"), 31)
                                    << QStringLiteral("20000");
    QTest::newRow("Edit_EQ_Q_*") << numbered(QStringLiteral("Edit_EQ_Q_"), 31) << QStringLiteral("3.0");
    QTest::newRow("Edit_EQ_Gain_*") << numbered(QStringLiteral("Edit_EQ_Gain_"), 31) << QStringLiteral("0.0");
    // The LED and channel buttons carry no text; their pictures come from their sheets.
    QTest::newRow("BT_LED_*") << numbered(QStringLiteral("BT_LED_"), 31) << QString();
    QTest::newRow("BT_CH*") << numbered(QStringLiteral("BT_CH"), 10) << QString();
    QTest::newRow("Edit_CHVol_*") << numbered(QStringLiteral("Edit_CHVol_"), 10) << QStringLiteral("0.0dB");
    QTest::newRow("Edit_CHDelay_*") << numbered(QStringLiteral("Edit_CHDelay_"), 10) << QStringLiteral("0ms");
}

void tst_TarnellForm::texts()
{
    QFETCH(QStringList, names);
    QFETCH(QString, text);
    for (const QString &name : names) {
        QWidget *w = child(name);
        QVERIFY2(w, qPrintable(name));
        // Line edits, push buttons and labels all expose a text property, so one read serves every
        // class here.
        QCOMPARE(w->property("text").toString(), text);
    }
}

void tst_TarnellForm::imageStates_data()
{
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("hover"); // empty: one image for every state
    QTest::addColumn<QString>("pressed");
    // The tag is the button's name; an empty hover and pressed mean the sheet has only the plain
    // rule.
    const auto row = [](const char *name, const char *normal, const char *hover, const char *pressed) {
        QTest::newRow(name) << QString::fromLatin1(normal) << QString::fromLatin1(hover)
                            << QString::fromLatin1(pressed);
    };
    // clang-format off
    row("BT_SENCE",         "MenuSceneNor.png", "MenuSceneOn.png",    "MenuSceneNor.png");
    row("BT_OPTION",        "MenuOptiNor.png",  "MenuOptiOn.png",     "MenuOptiNor.png");
    // BT_CONNECT shows Disconnect.png at rest, ConnectNor.png under the mouse and ConnectOn.png
    // when pressed.
    row("BT_CONNECT",       "Disconnect.png",   "ConnectNor.png",     "ConnectOn.png");
    row("BT_MIN",           "MainMin.png",      "MainMinEnter.png",   "MainMinOn.png");
    row("BT_CLOSE",         "MainClose.png",    "MainCloseEnter.png", "MainCloseOn.png");
    row("BT_INPUT_HI",      "HlNor.png",        "HlOn.png",           "HlNor.png");
    row("BT_INPUT_LOW",     "AUXNor.png",       "AUXOn.png",          "AUXNor.png");
    row("BT_INPUT_BT",      "BtNor.png",        "BtOn.png",           "BtNor.png");
    row("BT_INPUT_OPT",     "OptiNor.png",      "OptiOn.png",         "OptiNor.png");
    row("BT_INPUT_COAX",    "CoaxNor.png",      "CoaxOn.png",         "CoaxNor.png");
    // The step arrows show their On picture both under the mouse and when pressed.
    row("BT_HPF_FREQ_UP",   "UpdownUpNor.png",  "UpdownUpOn.png",     "UpdownUpOn.png");
    row("BT_HPF_FREQ_DOWN", "UpdownDnNor.png",  "UpdownDnOn.png",     "UpdownDnOn.png");
    row("BT_LPF_FREQ_UP",   "UpdownUpNor.png",  "UpdownUpOn.png",     "UpdownUpOn.png");
    row("BT_LPF_FREQ_DOWN", "UpdownDnNor.png",  "UpdownDnOn.png",     "UpdownDnOn.png");
    row("BT_SH_FREQ_UP",    "UpdownUpNor.png",  "UpdownUpOn.png",     "UpdownUpOn.png");
    row("BT_SH_FREQ_DOWN",  "UpdownDnNor.png",  "UpdownDnOn.png",     "UpdownDnOn.png");
    row("BT_SL_FREQ_UP",    "UpdownUpNor.png",  "UpdownUpOn.png",     "UpdownUpOn.png");
    row("BT_SL_FREQ_DOWN",  "UpdownDnNor.png",  "UpdownDnOn.png",     "UpdownDnOn.png");
    // The six EQ command buttons here have three distinct pictures each: Nor, Enter and On.
    row("BT_PEQ",           "PeqNor.png",       "PeqEnter.png",       "PeqOn.png");
    row("BT_EQ_RESET",      "EqResetNor.png",   "EqResetEnter.png",   "EqResetOn.png");
    row("BT_GEQ",           "EqGrapNor.png",    "EqGrapEnter.png",    "EqGrapOn.png");
    row("BT_DISPLAY",       "AuxDispNor.png",   "AuxDispEnter.png",   "AuxDispOn.png");
    row("BT_EQ_BYPASS",     "EqBypassNor.png",  "EqBypassEnter.png",  "EqBypassOn.png");
    row("BT_LINK",          "UniAdjLRNor.png",  "UniAdjLREnter.png",  "UniAdjLROn.png");
    row("BT_SOURCE_SET",    "SourceSetNor.png", "SourceSetOn.png",    "SourceSetNor.png");
    row("BT_CAR_MAP",       "AllocMapNor.png",  "AllocMapOn.png",     "AllocMapNor.png");
    row("BT_CH1",           "CH1Nor.png",       "CH1Enter.png",       "CH1On.png");
    row("BT_CH2",           "CH2Nor.png",       "CH2Enter.png",       "CH2On.png");
    row("BT_CH3",           "CH3Nor.png",       "CH3Enter.png",       "CH3On.png");
    // BT_CH4 and BT_CH10 carry only a normal picture, unlike BT_CH1 to BT_CH3.
    row("BT_CH4",           "CH4Nor.png",       "",                   "");
    row("BT_CH10",          "CH10Nor.png",      "",                   "");
    row("BT_LED_1",         "LedOn.png",        "",                   "");
    row("BT_LED_31",        "LedOn.png",        "",                   "");
    // Each sync button's picture follows the group digit at the end of its name: group 1 draws
    // W1.png, group 4 draws W4.png.
    row("BT_Sync_A011",     "W1.png",           "",                   "");
    row("BT_Sync_A022",     "W2.png",           "",                   "");
    row("BT_Sync_A073",     "W3.png",           "",                   "");
    row("BT_Sync_A104",     "W4.png",           "",                   "");
    row("BT_SOLO_5",        "S_Nor.png",        "",                   "");
    // clang-format on
}

void tst_TarnellForm::imageStates()
{
    QFETCH(QString, normal);
    QFETCH(QString, hover);
    QFETCH(QString, pressed);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QWidget *w = child(name);
    QVERIFY(w);
    // sheetOf returns the sheet as given to the widget, not the book's qualified rules, so the
    // plain selectors can be matched.
    const QString sheet = kx::form::sheetOf(w);
    // An empty state matches only the plain rule.
    QCOMPARE(stateImage(sheet, name, QString()), normal);
    QCOMPARE(stateImage(sheet, name, QStringLiteral(":hover")), hover);
    QCOMPARE(stateImage(sheet, name, QStringLiteral(":pressed")), pressed);
}

// Each selector of a sheet names the widget that carries it, so no sheet
// styles another widget. The shelf fields alone carry bare declarations.
void tst_TarnellForm::sheetsNameOnlyTheirOwnWidget()
{
    const QSet<QString> bare = {QStringLiteral("Edit_HighShift_Freq"), QStringLiteral("Edit_HighShift_Gain"),
                                QStringLiteral("Edit_LowShift_Freq"), QStringLiteral("Edit_LowShift_Gain")};
    // Matches every class#name selector in a sheet; the class list covers the five classes the
    // form uses.
    const QRegularExpression selector(
        QStringLiteral("(QLineEdit|QPushButton|QSlider|QLabel|QProgressBar)#(\\w+)"));
    for (QObject *o : host_->children()) {
        auto *w = static_cast<QWidget *>(o);
        const QString sheet = kx::form::sheetOf(w);
        QVERIFY2(!sheet.isEmpty(), qPrintable(w->objectName()));
        if (bare.contains(w->objectName())) {
            // The bare shelf sheets contain no braces at all, so they hold declarations for their
            // own widget only.
            QVERIFY2(!sheet.contains(QLatin1Char('{')), qPrintable(w->objectName()));
            continue;
        }
        int named = 0;
        // Every selector found must name this widget's own class and name, so no sheet can style a
        // neighbour.
        for (auto it = selector.globalMatch(sheet); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QCOMPARE(m.captured(1), QString::fromLatin1(w->metaObject()->className()));
            QCOMPARE(m.captured(2), w->objectName());
            ++named;
        }
        // A sheet without any such selector fails too, since every sheet but the four bare ones
        // must name its widget.
        QVERIFY2(named > 0, qPrintable(w->objectName()));
    }
}

void tst_TarnellForm::sheetContents_data()
{
    // Every fragment must occur in the widget's sheet and no absent entry may; both are substring
    // matches.
    QTest::addColumn<QStringList>("fragments");
    QTest::addColumn<QStringList>("absent");
    // The exact sheets the handlers also build at run time.
    QTest::newRow("BT_CH1")
        << QStringList{QStringLiteral(
               "QPushButton#BT_CH1{border-image: url(:/PNG/CH1Nor.png);background-color: "
               "transparent;}QPushButton#BT_CH1:hover{border-image: "
               "url(:/PNG/CH1Enter.png);}QPushButton#BT_CH1:pressed{border-image: url(:/PNG/CH1On.png);}")}
        << QStringList();
    QTest::newRow("Edit_EQ_Freq_1")
        << QStringList{QStringLiteral("QLineEdit#Edit_EQ_Freq_1{color: rgb(255, 255, 255);background-color: "
                                      "transparent;border-width:0;border-style:outset;}")}
        << QStringList();
    // The shelf gain field's sheet is the same declarations the band fields' rule holds, without a
    // selector.
    QTest::newRow("Edit_HighShift_Gain")
        << QStringList{QStringLiteral(
               "color: rgb(255, 255, 255);background-color: transparent;border-width:0;border-style:outset;")}
        << QStringList();
    QTest::newRow("Slider_Total_Bar")
        << QStringList{QStringLiteral("MainThumbNor.png"), QStringLiteral("MainThumbOn.png"),
                       QStringLiteral("background-color: transparent")}
        << QStringList();
    // The band slider's sheet sets no background-color at all.
    QTest::newRow("Slider_EQ_Gain_Bar_12") << QStringList{QStringLiteral("EqThumbNor.png"),
                                                          QStringLiteral("EqThumbOn.png"),
                                                          QStringLiteral("width: 9px"),
                                                          QStringLiteral("border: 2px solid #ffffff"),
                                                          QStringLiteral("stop:1 rgba(26, 123, 169, 255)"),
                                                          QStringLiteral("height: 11px"),
                                                          QStringLiteral("margin-left: -4px"),
                                                          QStringLiteral("margin-right: -3px")}
                                           << QStringList{QStringLiteral("background-color")};
    // Only channel 10's slider carries the two rgb(85, 255, ...) colours; the channel 9 row checks
    // they are missing there.
    QTest::newRow("Slider_CHVol_Bar_10")
        << QStringList{QStringLiteral("CHThumbNor.png"), QStringLiteral("CHThumbOn.png"),
                       QStringLiteral("background-color: rgb(85, 255, 127)"),
                       QStringLiteral("background-color: rgb(85, 255, 255)")}
        << QStringList();
    QTest::newRow("Slider_CHVol_Bar_9")
        << QStringList{QStringLiteral("CHThumbNor.png")} << QStringList{QStringLiteral("rgb(85, 255")};
    // The menu buttons' sheets draw only their arrows; their colours are
    // their palettes (menuButtonColours).
    QTest::newRow("BT_HPF_TYPE") << QStringList{QStringLiteral("UpdownDnNor.png"), QStringLiteral("UpdownDnOn.png")}
                                 << QStringList{QStringLiteral("color")};
    // The leading slash ties the match to a file named DownNor.png, and Updown must not appear, so
    // the low-pass type button draws the plain down arrows, not the step ones.
    QTest::newRow("BT_LPF_TYPE") << QStringList{QStringLiteral("/DownNor.png"), QStringLiteral("/DownOn.png")}
                                 << QStringList{QStringLiteral("Updown"), QStringLiteral("color")};
    // "color" is a substring of "background-color", so this one absent entry rules out both.
    QTest::newRow("BT_CH_NAME_6") << QStringList{QStringLiteral("/DownNor.png")} << QStringList{QStringLiteral("color")};
    QTest::newRow("BT_Unit") << QStringList{QStringLiteral("/DownOn.png")} << QStringList{QStringLiteral("color")};
    // The scene button's sheet names the menu-indicator sub-control and contains image:none.
    QTest::newRow("BT_SENCE") << QStringList{QStringLiteral("menu-indicator"), QStringLiteral("image:none")}
                              << QStringList();
    // The main mute and phase buttons get a transparent background and no border-image in their
    // sheets.
    QTest::newRow("BT_MainMute") << QStringList{QStringLiteral("background-color: transparent")}
                                 << QStringList{QStringLiteral("border-image")};
    QTest::newRow("BT_Phase_4") << QStringList{QStringLiteral("background-color: transparent")}
                                << QStringList{QStringLiteral("border-image")};
    QTest::newRow("TickBar") << QStringList{QStringLiteral("border: 2px solid grey"),
                                            QStringLiteral("border-radius: 5px"),
                                            QStringLiteral("background-color: rgb(217, 217, 217)"),
                                            QStringLiteral("::chunk"),
                                            QStringLiteral("rgb(136,136,136)"),
                                            QStringLiteral("width: 20px")}
                             << QStringList();
    QTest::newRow("label") << QStringList{QStringLiteral("background-color: rgb(93, 95, 94)")}
                           << QStringList();
    QTest::newRow("Password_Lable") << QStringList{QStringLiteral("background-color: rgb(36, 33, 28)")}
                                    << QStringList();
    QTest::newRow("label_18") << QStringList{QStringLiteral("color: rgb(136,136,136)")} << QStringList();
    QTest::newRow("label_19") << QStringList{QStringLiteral("color: rgb(255,0,0)")} << QStringList();
    QTest::newRow("Edit_Password") << QStringList{QStringLiteral("color: rgb(0, 0, 0)"),
                                                  QStringLiteral("background-color: white"),
                                                  QStringLiteral("border-width:1")}
                                   << QStringList();
}

// The data tag is the widget's object name, looked up through QTest::currentDataTag().
void tst_TarnellForm::sheetContents()
{
    QFETCH(QStringList, fragments);
    QFETCH(QStringList, absent);
    QWidget *w = child(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w);
    for (const QString &f : fragments)
        QVERIFY2(kx::form::sheetOf(w).contains(f), qPrintable(f));
    for (const QString &f : absent)
        QVERIFY2(!kx::form::sheetOf(w).contains(f), qPrintable(f));
}

// White on brown, by palette, as a sheet's background-color and color give them.
void tst_TarnellForm::menuButtonColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("background");
    for (const char *name : {"BT_HPF_TYPE", "BT_HPF_SLOPE", "BT_LPF_TYPE", "BT_LPF_SLOPE", "BT_CH_NAME_1", "BT_CH_NAME_10"})
        QTest::newRow(name) << QString::fromLatin1(name) << QColor(37, 31, 29);
    QTest::newRow("BT_Unit") << QStringLiteral("BT_Unit") << QColor(27, 27, 27);
}

void tst_TarnellForm::menuButtonColours()
{
    QFETCH(QString, name);
    QFETCH(QColor, background);
    QWidget *w = child(name);
    QVERIFY(w);
    // Polishing first applies the window's sheet, which is where the palette comes from.
    w->ensurePolished();
    const QPalette p = w->palette();
    // The same colours must hold in all three colour groups, so an inactive or disabled button
    // looks alike.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(p.color(group, QPalette::Button), background);
        QCOMPARE(p.color(group, QPalette::Window), background);
        // Light, midlight, dark and shadow derive from the background through lighter() and
        // darker() at these factors.
        QCOMPARE(p.color(group, QPalette::Light), background.lighter(115));
        QCOMPARE(p.color(group, QPalette::Midlight), background.lighter(107));
        QCOMPARE(p.color(group, QPalette::Dark), background.darker(150));
        QCOMPARE(p.color(group, QPalette::Shadow), background.darker(300));
        for (const QPalette::ColorRole text : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
            QCOMPARE(p.color(group, text), QColor(Qt::white));
    }
}

// A misspelt picture name would draw nothing; every url must be a catalogued picture.
void tst_TarnellForm::sheetImagesAreCatalogued()
{
    const QStringList names =
        QString::fromLatin1(kImageCatalogue).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QSet<QString> catalogue(names.begin(), names.end());
    // 206 distinct names; a name repeated in the list drops out of the set and would lower the
    // count.
    QCOMPARE(catalogue.size(), 206);
    // Captures whatever lies between url( and the first closing parenthesis.
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    int urls = 0;
    // The window's own sheet is checked along with every child's.
    QStringList sheets{kx::form::sheetOf(host_.get())};
    for (QObject *o : host_->children())
        sheets << kx::form::sheetOf(static_cast<QWidget *>(o));
    for (const QString &sheet : sheets) {
        for (auto it = url.globalMatch(sheet); it.hasNext();) {
            const QString path = it.next().captured(1);
            QVERIFY2(path.startsWith(QStringLiteral(":/PNG/")), qPrintable(path));
            // mid(6) strips the six characters of ":/PNG/", leaving the file name to look up.
            QVERIFY2(catalogue.contains(path.mid(6)), qPrintable(path));
            ++urls;
        }
    }
    // More than 300 urls must be found, so the check cannot pass on sheets that lost their
    // pictures.
    QVERIFY(urls > 300);
}

void tst_TarnellForm::stacking()
{
    // children() lists widgets bottom to top, and raising a widget moves it to the end, so an
    // index here is a stacking position.
    const QObjectList order = host_->children();
    const auto index = [&](const char *name) {
        QWidget *w = child(QString::fromLatin1(name));
        return w ? order.indexOf(w) : -1;
    };
    // panel is the grey label behind the EQ command buttons.
    const int panel = index("label");
    for (const char *shelf :
         {"Edit_HighShift_Freq", "Edit_HighShift_Gain", "Edit_LowShift_Freq", "Edit_LowShift_Gain",
          "BT_SH_FREQ_UP", "BT_SH_FREQ_DOWN", "BT_SL_FREQ_UP", "BT_SL_FREQ_DOWN"}) {
        // The shelf fields and their arrows come before the panel, so the panel covers them.
        QVERIFY2(index(shelf) >= 0 && index(shelf) < panel, shelf);
        // What lies on top at the field's centre is the grey panel or a command button on it.
        QWidget *top = host_->childAt(child(QString::fromLatin1(shelf))->geometry().center());
        QVERIFY2(order.indexOf(top) >= panel, shelf);
    }
    for (const char *command : {"BT_PEQ", "BT_EQ_RESET", "BT_GEQ", "BT_DISPLAY", "BT_EQ_BYPASS", "BT_LINK",
                                "BT_SOURCE_SET", "BT_CAR_MAP"}) {
        // Each command button comes after the panel and is itself topmost at its centre.
        QVERIFY2(index(command) > panel, command);
        QCOMPARE(host_->childAt(child(QString::fromLatin1(command))->geometry().center()),
                 child(QString::fromLatin1(command)));
    }
    // The lock overlay is raised last, in this order.
    const QStringList overlay{QStringLiteral("Password_Lable"), QStringLiteral("label_18"),
                              QStringLiteral("label_19"), QStringLiteral("label_17"),
                              QStringLiteral("Edit_Password")};
    // The last five children, in this order, are the overlay.
    for (int i = 0; i < overlay.size(); ++i)
        QCOMPARE(order.at(order.size() - overlay.size() + i)->objectName(), overlay[i]);
    // Band field 20 lies under the overlay's background, so the overlay covers the band fields
    // until it is hidden.
    QCOMPARE(host_->childAt(ui_.Edit_EQ_Freq_20->geometry().center()), child("Password_Lable"));
    QCOMPARE(host_->childAt(ui_.label_17->geometry().center()), child("label_17"));
    QCOMPARE(host_->childAt(ui_.Edit_Password->geometry().center()), child("Edit_Password"));
}

void tst_TarnellForm::focusPolicies_data()
{
    QTest::addColumn<QStringList>("names");
    // Each row is a whole family of editable fields in number order, so names.first() is field 1.
    QTest::newRow("Edit_EQ_Freq") << numbered(QStringLiteral("Edit_EQ_Freq_"), 31);
    QTest::newRow("Edit_EQ_Q") << numbered(QStringLiteral("Edit_EQ_Q_"), 31);
    QTest::newRow("Edit_EQ_Gain") << numbered(QStringLiteral("Edit_EQ_Gain_"), 31);
    QTest::newRow("Edit_CHVol") << numbered(QStringLiteral("Edit_CHVol_"), 10);
    QTest::newRow("Edit_CHDelay") << numbered(QStringLiteral("Edit_CHDelay_"), 10);
}

// Field 1 of each family keeps the line-edit default; the others take focus
// by click and wheel only.
void tst_TarnellForm::focusPolicies()
{
    QFETCH(QStringList, names);
    // Only field 1 of each family keeps Qt::StrongFocus; the int casts compare policies as plain
    // numbers against kClickAndWheel.
    QCOMPARE(int(child(names.first())->focusPolicy()), int(Qt::StrongFocus));
    for (int i = 1; i < names.size(); ++i)
        QVERIFY2(int(child(names[i])->focusPolicy()) == kClickAndWheel, qPrintable(names[i]));
}

void tst_TarnellForm::tabSkipsTheLaterFields()
{
    // The window must be shown and active before keyboard focus and Tab can move.
    host_->show();
    QApplication::setActiveWindow(host_.get());
    QVERIFY(QTest::qWaitForWindowActive(host_.get()));
    ui_.Edit_Total->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), ui_.Edit_Total);

    QSet<QString> reached;
    // A hundred Tab presses record each widget the chain reaches.
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.insert(QApplication::focusWidget()->objectName());
    }
    // The first field of each family must be reachable by Tab.
    for (const char *first :
         {"Edit_EQ_Freq_1", "Edit_EQ_Q_1", "Edit_EQ_Gain_1", "Edit_CHVol_1", "Edit_CHDelay_1"})
        QVERIFY2(reached.contains(QString::fromLatin1(first)), first);
    // Numbers 2 to 39 match, so Edit_EQ_Q_17 matches and Edit_EQ_Q_1 does not; none of these may
    // be reached by Tab.
    const QRegularExpression later(
        QStringLiteral("^Edit_(EQ_Freq|EQ_Q|EQ_Gain|CHVol|CHDelay)_([2-9]|[1-3][0-9])$"));
    for (const QString &name : reached)
        QVERIFY2(!later.match(name).hasMatch(), qPrintable(name));
    // Hidden again so the next slot shows it afresh.
    host_->hide();
}

void tst_TarnellForm::clickFocusesALaterField()
{
    host_->show();
    QApplication::setActiveWindow(host_.get());
    QVERIFY(QTest::qWaitForWindowActive(host_.get()));
    // The overlay covers the band fields in the bare form; hide it as the window does.
    for (QWidget *w : {static_cast<QWidget *>(ui_.Password_Lable), static_cast<QWidget *>(ui_.label_17),
                       static_cast<QWidget *>(ui_.label_18), static_cast<QWidget *>(ui_.label_19),
                       static_cast<QWidget *>(ui_.Edit_Password)})
        w->hide();
    // Click focus still reaches a later field, one Tab passes by.
    QTest::mouseClick(ui_.Edit_EQ_Q_17, Qt::LeftButton);
    QTRY_VERIFY(ui_.Edit_EQ_Q_17->hasFocus());
    QTest::mouseClick(ui_.Edit_CHDelay_6, Qt::LeftButton);
    QTRY_VERIFY(ui_.Edit_CHDelay_6->hasFocus());
    host_->hide();
}

void tst_TarnellForm::passwordTakesSixCharacters()
{
    // A fresh window, so typing here leaves the shared form alone.
    QWidget window;
    Ui::Tarnell ui;
    ui.setupUi(&window);
    // The field starts with the text ******, which already fills maxLength 6, so it is cleared
    // before typing.
    ui.Edit_Password->clear();
    // Eight characters are typed, but maxLength 6 keeps only the first six.
    QTest::keyClicks(ui.Edit_Password, QStringLiteral("12345678"));
    QCOMPARE(ui.Edit_Password->text(), QStringLiteral("123456"));
    // The display shows six copies of one mask character, which depends on the style, so it is
    // compared with its own first character and only checked not to be the typed digit.
    QCOMPARE(ui.Edit_Password->displayText(), QString(6, ui.Edit_Password->displayText().at(0)));
    QVERIFY(ui.Edit_Password->displayText().at(0) != QLatin1Char('1'));
}

void tst_TarnellForm::unitButtonLiesOutsideTheWindow()
{
    QCOMPARE(ui_.BT_Unit->x(), 1260);
    // The window's rect ends at x 1259, so a button starting at 1260 cannot intersect it.
    QVERIFY(!host_->rect().intersects(ui_.BT_Unit->geometry()));
}

void tst_TarnellForm::widgetTables_data()
{
    QTest::addColumn<QVector<QWidget *>>("entries");
    QTest::addColumn<QStringList>("names");

    kx::WidgetTables t;
    // fill() takes its pointers from ui_, the form built in initTestCase.
    t.fill(ui_);
    // entries may be any table type; the expected names run from 1 to the table's own size, so
    // entry i must be the widget numbered i + 1.
    const auto row = [](const char *table, const auto &entries, const QString &prefix) {
        QVector<QWidget *> v;
        for (auto *w : entries)
            v << w;
        QTest::newRow(table) << v << numbered(prefix, int(entries.size()));
    };
    row("Edit_EQ_Freq_Table", t.Edit_EQ_Freq_Table, QStringLiteral("Edit_EQ_Freq_"));
    row("Edit_EQ_Q_Table", t.Edit_EQ_Q_Table, QStringLiteral("Edit_EQ_Q_"));
    row("Edit_EQ_Gain_Table", t.Edit_EQ_Gain_Table, QStringLiteral("Edit_EQ_Gain_"));
    row("Slider_EQ_Gain_Bar_Table", t.Slider_EQ_Gain_Bar_Table, QStringLiteral("Slider_EQ_Gain_Bar_"));
    row("BT_LED_Table", t.BT_LED_Table, QStringLiteral("BT_LED_"));
    row("Edit_Label_Table", t.Edit_Label_Table, QStringLiteral("Edit_Label_"));
    row("BT_CH_Table", t.BT_CH_Table, QStringLiteral("BT_CH"));
    row("Edit_CHVol_Table", t.Edit_CHVol_Table, QStringLiteral("Edit_CHVol_"));
    row("Slider_CHVol_Bar_Table", t.Slider_CHVol_Bar_Table, QStringLiteral("Slider_CHVol_Bar_"));
    row("Edit_CHDelay_Table", t.Edit_CHDelay_Table, QStringLiteral("Edit_CHDelay_"));
    row("BT_Phase_Table", t.BT_Phase_Table, QStringLiteral("BT_Phase_"));
    row("BT_Mute_Table", t.BT_Mute_Table, QStringLiteral("BT_Mute_"));
    row("BT_SOLO_Table", t.BT_SOLO_Table, QStringLiteral("BT_SOLO_"));
}

void tst_TarnellForm::widgetTables()
{
    QFETCH(QVector<QWidget *>, entries);
    QFETCH(QStringList, names);
    QCOMPARE(entries.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY2(entries[i], qPrintable(names[i]));
        // The entry must be the very object found by name, not just one with the same name.
        QCOMPARE(entries[i], child(names[i]));
    }
}

void tst_TarnellForm::syncTable()
{
    kx::WidgetTables t;
    t.fill(ui_);
    for (int ch = 1; ch <= 10; ++ch) {
        for (int k = 1; k <= 4; ++k) {
            QVERIFY(t.BT_Sync_Table[ch - 1][k - 1]);
            QCOMPARE(t.BT_Sync_Table[ch - 1][k - 1]->objectName(), syncName(ch, k));
        }
        // Each channel row has a fifth slot that fill() leaves null.
        QCOMPARE(t.BT_Sync_Table[ch - 1][4], nullptr);
    }
}

void tst_TarnellForm::slotsAreConnectedByName()
{
    // The SlotHost is the window, so the form's by-name connection finds its slots.
    SlotHost window;
    Ui::Tarnell ui;
    ui.setupUi(&window);
    ui.BT_CH3->click();
    // BT_CH2 is clicked too and must not reach the channel 3 slot.
    ui.BT_CH2->click();
    QCOMPARE(window.channel3Clicks, 1);
    ui.Slider_EQ_Gain_Bar_7->setValue(42);
    // Band 8's slider and channel 1's delay field are driven as well, to show that only the named
    // widget's signal reaches each slot.
    ui.Slider_EQ_Gain_Bar_8->setValue(7);
    QCOMPARE(window.band7Value, 42);
    QTest::keyClick(ui.Edit_CHDelay_10, Qt::Key_Return);
    QTest::keyClick(ui.Edit_CHDelay_1, Qt::Key_Return);
    QCOMPARE(window.delay10Returns, 1);
}

QTEST_MAIN(tst_TarnellForm)
#include "tst_tarnell_form.moc"
