// Window and dialog backgrounds. Everything here sits behind widgets at fixed
// positions (layout.h): panels frame groups of widgets, wells sit behind the
// transparent value fields, captions name rows that have no label widget.
#include "tools/artgen/layout.h"
#include "tools/artgen/painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace artgen
{
namespace
{

using namespace layout;

void fillBase(Ctx &c, int w, int h)
{
    QLinearGradient base(0, 0, 0, h);
    base.setColorAt(0, QColor(19, 21, 25));
    base.setColorAt(1, QColor(11, 12, 14));
    c.p.fillRect(QRect(0, 0, w, h), base);
}

// Header band with a blue hairline under it.
void drawHeader(Ctx &c, int w, int h)
{
    QLinearGradient head(0, 0, 0, h);
    head.setColorAt(0, QColor(32, 37, 44));
    head.setColorAt(1, QColor(18, 20, 24));
    c.p.fillRect(QRect(0, 0, w, h), head);
    QLinearGradient line(0, 0, w, 0);
    line.setColorAt(0, QColor(52, 168, 220, 0));
    line.setColorAt(0.15, QColor(52, 168, 220, 200));
    line.setColorAt(0.85, QColor(52, 168, 220, 200));
    line.setColorAt(1, QColor(52, 168, 220, 0));
    c.p.fillRect(QRect(0, h - 1, w, 1), line);
    c.p.fillRect(QRect(0, h, w, 1), QColor(0, 0, 0, 140));
}

void hline(Ctx &c, qreal x1, qreal x2, int y, const QColor &colour)
{
    c.p.setPen(QPen(colour, 1));
    c.p.drawLine(QPointF(x1, y + 0.5), QPointF(x2, y + 0.5));
}

void vline(Ctx &c, int x, qreal y1, qreal y2, const QColor &colour)
{
    c.p.setPen(QPen(colour, 1));
    c.p.drawLine(QPointF(x + 0.5, y1), QPointF(x + 0.5, y2));
}

qreal cnOr(const Ctx &c, qreal cn, qreal en)
{
    return c.lang == Lang::CN ? cn : en;
}

// Row of the handle centre of a vertical slider at `top`, `height` pixels tall,
// for a position 0 (minimum, bottom) .. 1 (maximum, top). The handles are 11 px
// high, so the centre travels from top + 5.5 to top + height - 5.5.
qreal handleCentre(int top, int height, qreal position)
{
    const qreal handle = 11;
    return top + handle / 2 + (1.0 - position) * (height - handle);
}

// ---------------------------------------------------------------------------
// Main window, 1260 x 700.

void drawTopBar(Ctx &c)
{
    drawHeader(c, 1260, 40);
    drawMark(c, QRectF(10, 6, 28, 28));
    c.p.save();
    QFont brand = captionFont(c.faces, QStringLiteral("KESTRIX"), 17, true);
    brand.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    c.p.setFont(brand);
    c.p.setPen(QColor(240, 244, 248));
    c.p.drawText(QRect(44, 3, 84, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KESTRIX"));
    c.p.restore();
    drawCaption(c, QRectF(45, 22, 82, 13), c.tr("数字音频处理器", "DSP CONSOLE"), cnOr(c, 9, 8),
                theme::caption(), Qt::AlignLeft | Qt::AlignVCenter, false);

    // Group separators: scene and option menus, the link button.
    for (int x : {250, 415, 528})
        vline(c, x, 9, 32, QColor(255, 255, 255, 22));
    // Seats of BT_MIN (1201, 17, 12 x 4) and BT_CLOSE (1230, 13, 12 x 12).
    drawButtonSeat(c, QRectF(1195, 8, 24, 22));
    drawButtonSeat(c, QRectF(1224, 8, 24, 22));
}

void drawSourceRow(Ctx &c)
{
    // Track behind the five source buttons (x 210 .. 728, y 43 .. 67).
    drawWell(c, QRectF(204, 40, 530, 30), 6);

    // Legend of the curve colours, right of the track.
    drawPanel(c, QRectF(744, 42, 512, 26), 5);
    const qreal step = 500.0 / kChannels;
    for (int ch = 0; ch < kChannels; ++ch) {
        const qreal x = 750 + ch * step;
        c.p.save();
        c.p.setPen(QPen(channelColour(ch), 3, Qt::SolidLine, Qt::RoundCap));
        c.p.drawLine(QPointF(x + 4, 55), QPointF(x + 16, 55));
        c.p.restore();
        drawCaption(c, QRectF(x + 19, 44, step - 20, 22), QStringLiteral("CH%1").arg(ch + 1), 10,
                    theme::textSoft(), Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void drawMasterPanel(Ctx &c)
{
    drawPanel(c, QRectF(1, 46, 61, 226), 5);
    drawPanelTitle(c, QRectF(4, 48, 56, 18), c.tr("主音量", "MASTER"));
    drawWell(c, QRectF(3, 83, 59, 22)); // Edit_Total 4, 84, 57 x 20

    // Scale of Slider_Total_Bar (20, 121, 21 x 116): 0 dB at the top
    // (y 126.5), -60 dB at the bottom (y 231.5), a tick every 10 dB.
    for (int k = 0; k <= 6; ++k) {
        const int y0 = int(handleCentre(121, 116, 1.0 - k / 6.0));
        hline(c, 43, k % 2 == 0 ? 50 : 47, y0, k % 2 == 0 ? theme::caption() : theme::muted());
        if (k % 2 == 0)
            drawCaption(c, QRectF(1, y0 - 6, 18, 13), QString::number(-10 * k), 8, theme::caption(),
                        Qt::AlignRight | Qt::AlignVCenter, false);
    }
    drawCaption(c, QRectF(42, 106, 18, 12), QStringLiteral("dB"), 8, theme::muted(),
                Qt::AlignLeft | Qt::AlignVCenter, false);
}

void drawCrossoverPanel(Ctx &c)
{
    drawPanel(c, QRectF(64, 46, 124, 234), 5);
    drawPanelTitle(c, QRectF(67, 48, 118, 18), c.tr("分频器", "CROSSOVER"));

    // Row captions left of the type, frequency and slope buttons.
    struct Section {
        int typeY, freqY, slopeY;
        QRectF freqWell;
        const char *cn, *en;
        QColor tag;
    };
    const Section sections[2] = {
        {80, 106, 135, QRectF(97, 104, 87, 21), "高通", "HPF",
         QColor(150, 92, 20)}, // Edit_HPF_Freq 100, 106, 77 x 16
        {199, 226, 254, QRectF(93, 224, 91, 21), "低通", "LPF",
         QColor(20, 100, 140)}, // Edit_LPF_Freq 96, 226, 79 x 16
    };
    for (const Section &s : sections) {
        drawTag(c, QRectF(66, s.typeY, 29, 17), c.tr(s.cn, s.en), s.tag, QColor(255, 255, 255));
        drawCaption(c, QRectF(65, s.freqY, s.freqWell.left() - 66, 16), c.tr("频率", "FREQ"), cnOr(c, 11, 9),
                    theme::caption());
        drawCaption(c, QRectF(65, s.slopeY, 31, 17), c.tr("斜率", "SLOPE"), cnOr(c, 11, 9), theme::caption());
        drawWell(c, s.freqWell);
    }
    hline(c, 70, 182, 176, theme::edge());
}

void drawToolsPanel(Ctx &c)
{
    // Behind the eight EQ commands (x 14 .. 179, y 293 .. 437) and Edit_Q_SetText.
    drawPanel(c, QRectF(1, 284, 187, 184), 5);
    drawCaption(c, QRectF(8, 445, 86, 18), c.tr("全局Q值", "ALL BANDS Q"), cnOr(c, 11, 9), theme::caption(),
                Qt::AlignRight | Qt::AlignVCenter);
    drawWell(c, QRectF(98, 445, 52, 18)); // Edit_Q_SetText 100, 446, 48 x 16
}

void drawGraph(Ctx &c)
{
    drawPanel(c, QRectF(190, 72, 1068, 194), 6);

    // Plot area. The frame is the scale itself: left edge the 20 Hz line, top
    // and bottom edges the +20 and -20 dB rows; the right edge runs one pixel
    // outside the curve's clip (x 234 .. 1253, y 86 .. 245).
    const int left = freqToX(20), right = kGraphRight + 1;
    const int top = dbToY(20), bottom = dbToY(-20);
    QLinearGradient plot(0, top, 0, bottom);
    plot.setColorAt(0, QColor(12, 15, 19));
    plot.setColorAt(1, QColor(7, 8, 10));
    c.p.fillRect(QRect(left, top, right - left + 1, bottom - top + 1), plot);

    // Level grid: 5 dB apart, 0 dB brightest, every 10 dB stronger.
    for (int db = 15; db >= -15; db -= 5) {
        const int y = dbToY(db);
        QColor colour = db % 10 == 0 ? theme::gridMajor() : theme::grid();
        if (db == 0) colour = QColor(60, 120, 150);
        hline(c, left + 1, right - 1, y, colour);
    }
    // Frequency grid: every 1-2-3...9 step of each decade, the labelled ones stronger.
    for (int decade = 10; decade <= 10000; decade *= 10) {
        for (int m = 1; m <= 9; ++m) {
            const int f = decade * m;
            if (f <= 20 || f >= 20000) continue;
            vline(c, freqToX(f), top + 1, bottom - 1, theme::grid());
        }
    }
    for (int f : kAxisFreqs) {
        if (f != 20) // 20 Hz is the frame's left edge
            vline(c, freqToX(f), top + 1, bottom - 1, theme::gridMajor());
    }
    // Frame: the 20 Hz column, the +20 and -20 dB rows and the right edge.
    c.p.setPen(QPen(QColor(84, 100, 118), 1));
    c.p.setBrush(Qt::NoBrush);
    c.p.drawRect(QRectF(left + 0.5, top + 0.5, right - left, bottom - top));

    // Scale ticks left of the frame, where the dB labels stand.
    for (int db = 20; db >= -20; db -= 5)
        hline(c, left - (db % 10 == 0 ? 6 : 3), left, dbToY(db), theme::caption());
}

void drawEqPanel(Ctx &c)
{
    drawPanel(c, QRectF(190, 270, 1068, 198), 6);

    // Alternate column shading and the band number over each column.
    for (int b = 0; b < kBands; ++b) {
        const int x0 = kEqFreqX[b];
        const int x1 = b + 1 < kBands ? kEqFreqX[b + 1] : x0 + kEqFieldW + 1;
        if (b % 2 == 0) c.p.fillRect(QRect(x0, 274, x1 - x0, 190), QColor(255, 255, 255, 9));
        drawCaption(c, QRectF(x0, 272, kEqFieldW, 14), QString::number(b + 1), 9, theme::caption(),
                    Qt::AlignCenter, false);
        for (int y : {kEqFreqY, kEqQY, kEqGainY})
            drawWell(c, QRectF(x0 + 1, y, kEqFieldW - 1, kEqFieldH), 2);
    }

    // Row captions left of band 1.
    const QRectF cap(193, 0, 30, kEqFieldH);
    drawCaption(c, cap.translated(0, kEqFreqY), c.tr("频率", "FREQ"), cnOr(c, 11, 9), theme::caption());
    drawCaption(c, cap.translated(0, kEqQY), QStringLiteral("Q"), 10, theme::caption());
    drawCaption(c, cap.translated(0, kEqGainY), c.tr("增益", "GAIN"), cnOr(c, 11, 9), theme::caption());

    // Gain scale behind the sliders: +15, 0 and -15 dB where the centre of the
    // 11 px handle stands (y 357.5, 397.5, 437.5).
    const int rows[3] = {int(handleCentre(kEqSliderY, kEqSliderH, 1.0)),
                         int(handleCentre(kEqSliderY, kEqSliderH, 0.5)),
                         int(handleCentre(kEqSliderY, kEqSliderH, 0.0))};
    const char *labels[3] = {"+15", "0", "-15"};
    for (int i = 0; i < 3; ++i) {
        c.p.save();
        QPen pen(i == 1 ? QColor(60, 120, 150) : theme::grid(), 1, i == 1 ? Qt::SolidLine : Qt::DashLine);
        c.p.setPen(pen);
        c.p.drawLine(QPointF(kEqFreqX[0], rows[i] + 0.5), QPointF(1255, rows[i] + 0.5));
        c.p.restore();
        drawCaption(c, QRectF(193, rows[i] - 6, 28, 13), QString::fromLatin1(labels[i]), 9, theme::caption(),
                    Qt::AlignRight | Qt::AlignVCenter, false);
    }
    drawCaption(c, QRectF(193, 340, 28, 11), QStringLiteral("dB"), 8, theme::muted(),
                Qt::AlignRight | Qt::AlignVCenter, false);
}

void drawChannelStrips(Ctx &c)
{
    for (int ch = 0; ch < kChannels; ++ch) {
        const int left = qMin(kChNameX[ch], qMin(kChVolX[ch], kChSliderX[ch])) - 5;
        const int right =
            qMax(qMax(kChNameX[ch] + 88, kChSyncX[ch] + 16), qMax(kChDelayX[ch] + 48, kChPhaseX[ch] + 31)) +
            5;
        const QRectF strip(left, 472, right - left, 226);
        drawPanel(c, strip, 6);
        // The channel's curve colour along the top edge.
        c.p.save();
        QColor tint = channelColour(ch);
        tint.setAlpha(200);
        c.p.setPen(QPen(tint, 2, Qt::SolidLine, Qt::RoundCap));
        c.p.drawLine(QPointF(strip.left() + 8, 474), QPointF(strip.right() - 8, 474));
        c.p.restore();

        drawWell(c, QRectF(kChVolX[ch] - 1, kChVolY - 1, 50, 18));
        drawWell(c, QRectF(kChDelayX[ch] - 1, kChDelayY - 1, 50, 18));

        // Volume scale of Slider_CHVol_Bar: a tick every 10 dB from 0 dB at the
        // top (y 569.5) to -60 dB (y 674.5).
        for (int k = 0; k <= 6; ++k) {
            const int y = int(handleCentre(kChSliderY, kChSliderH, 1.0 - k / 6.0));
            const int x = kChSliderX[ch];
            hline(c, x - (k % 3 == 0 ? 6 : 4), x, y, k % 3 == 0 ? theme::caption() : theme::muted());
        }

        // Captions between the slider and the group keys, phase and mute buttons.
        const qreal capLeft = kChSliderX[ch] + 18;
        const qreal capSize = cnOr(c, 11, 9);
        drawCaption(c, QRectF(capLeft, 562, kChSyncX[ch] - 3 - capLeft, 16), c.tr("编组", "GROUP"), capSize,
                    theme::caption());
        vline(c, kChSyncX[ch] - 3, kChSyncY[0] + 2, kChSyncY[3] + 13, theme::edgeHi());
        drawCaption(c, QRectF(capLeft, kChPhaseY, kChPhaseX[ch] - 3 - capLeft, 18), c.tr("相位", "PHASE"),
                    capSize, theme::caption());
        drawCaption(c, QRectF(capLeft, kChMuteY, kChPhaseX[ch] - 3 - capLeft, 18), c.tr("静音", "MUTE"),
                    capSize, theme::caption());
        drawCaption(c, QRectF(kChDelayX[ch], 653, 48, 15), c.tr("延时", "DELAY"), capSize, theme::caption());
    }
}

void paintMainWindow(Ctx &c, int w, int h)
{
    fillBase(c, w, h);
    drawTopBar(c);
    drawSourceRow(c);
    drawMasterPanel(c);
    drawCrossoverPanel(c);
    drawToolsPanel(c);
    drawGraph(c);
    drawEqPanel(c);
    drawChannelStrips(c);
}

// ---------------------------------------------------------------------------
// Matrix dialog, 1061 x 688: one background per source page.

struct SourceName {
    const char *cn, *en;
};
const SourceName kSourceNames[5] = {
    {"高电平", "HI-LEVEL"}, {"辅助", "AUX"}, {"蓝牙", "BT"}, {"光纤", "OPTICAL"}, {"同轴", "COAXIAL"}};

void paintMatrix(Ctx &c, int source, int w, int h)
{
    fillBase(c, w, h);
    const bool eight = source == 0;

    // Source buttons and their input-gain rows. The page's own source glows.
    drawCaption(c, QRectF(4, 14, 66, 24), c.tr("音源", "SOURCE"), cnOr(c, 12, 9), theme::caption(),
                Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < 5; ++i) {
        const QRectF gainRow(kMxGainEditX[i] - 6, 47, kMxGainSliderX[i] + 122 + 6 - (kMxGainEditX[i] - 6),
                             28);
        const QRectF seat(kMxSourceX[i] - 5, kMxSourceY[i] - 5, 108, 34);
        if (i == source) {
            // Halo around the page's source button: rings fading outwards.
            c.p.save();
            c.p.setBrush(Qt::NoBrush);
            for (int ring = 0; ring < 6; ++ring) {
                c.p.setPen(QPen(QColor(52, 168, 220, 120 - ring * 20), 1));
                c.p.drawRoundedRect(seat.adjusted(-ring + 0.5, -ring + 0.5, ring - 0.5, ring - 0.5), 6 + ring,
                                    6 + ring);
            }
            c.p.restore();
            c.p.save();
            c.p.setPen(QPen(theme::accentHi(), 1));
            c.p.setBrush(QColor(26, 123, 169, 40));
            c.p.drawRoundedRect(gainRow.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            c.p.restore();
        } else {
            drawPanel(c, gainRow, 5);
        }
        drawWell(c, QRectF(kMxGainEditX[i] - 1, i < 3 ? 51 : 52, 50, 18));
    }

    // Output header band: BT_CH1 .. BT_CH10 (y 92) and their role menus (y 125).
    drawPanel(c, QRectF(4, 84, w - 8, 64), 6);
    drawCaption(c, QRectF(8, 92, 58, 50), c.tr("输出", "OUTPUT"), cnOr(c, 13, 10), theme::caption());

    // Input rows.
    const int rows = eight ? 8 : 2;
    for (int r = 0; r < rows; ++r) {
        const int y = kMxRowSliderY[r];
        drawPanel(c, QRectF(4, y - 7, w - 8, 50), 6);
        drawCaption(c, QRectF(8, kMxPhaseY[r] - 19, 58, 16),
                    c.lang == Lang::CN ? QStringLiteral("输入%1").arg(r + 1)
                                       : QStringLiteral("IN %1").arg(r + 1),
                    cnOr(c, 12, 10), theme::textSoft());
        for (int col = 0; col < 10; ++col) {
            const QRectF cell(kMxCellSliderX[col] - 4, y - 4, 82, 42);
            c.p.save();
            c.p.setPen(QPen(QColor(255, 255, 255, 16), 1));
            c.p.setBrush(QColor(255, 255, 255, 6));
            c.p.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            c.p.restore();
            drawWell(c, QRectF(kMxCellEditX[col] - 1, kMxRowEditY[r] - 1, 30, 18), 2);
        }
    }

    if (eight) {
        // Mix volume and mix step (HI page only).
        drawPanel(c, QRectF(150, 641, 880, 38), 6);
        drawCaption(c, QRectF(156, 649, 106, 22), c.tr("混音音量", "MIX VOLUME"), cnOr(c, 12, 10),
                    theme::caption(), Qt::AlignRight | Qt::AlignVCenter);
        drawWell(c, QRectF(269, 649, 50, 18)); // Edit_MixVol 270, 650
        drawCaption(c, QRectF(632, 649, 110, 22), c.tr("混音步进", "MIX STEP"), cnOr(c, 12, 10),
                    theme::caption(), Qt::AlignRight | Qt::AlignVCenter);
        drawWell(c, QRectF(747, 650, 50, 18)); // Edit_MixStep 748, 651
    } else {
        // Two-channel sources: the space of rows 3..8 explains their absence.
        const QRectF note(4, 268, w - 8, 360);
        c.p.save();
        c.p.setPen(QPen(QColor(255, 255, 255, 18), 1, Qt::DashLine));
        c.p.setBrush(QColor(255, 255, 255, 4));
        c.p.drawRoundedRect(note.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        c.p.restore();
        const SourceName &name = kSourceNames[source];
        drawCaption(c, QRectF(note.left(), note.top() + 110, note.width(), 70), c.tr(name.cn, name.en), 56,
                    QColor(52, 64, 78));
        drawCaption(c, QRectF(note.left(), note.top() + 190, note.width(), 30),
                    c.tr("双声道音源：只使用输入 1、2", "Two-channel source: inputs 1 and 2 only"),
                    cnOr(c, 18, 16), theme::muted(), Qt::AlignCenter, false);
    }
    drawButtonSeat(c, QRectF(1032, 6, 22, 22)); // BT_CLOSE 1038, 12, 10 x 10
}

// ---------------------------------------------------------------------------
// Input sensitivity dialog, 374 x 360.

void paintGainSettings(Ctx &c, int w, int h)
{
    fillBase(c, w, h);
    drawCaption(c, QRectF(10, 2, 240, 17), c.tr("输入灵敏度设置", "INPUT SENSITIVITY"), cnOr(c, 12, 10),
                theme::caption(), Qt::AlignLeft | Qt::AlignVCenter);
    drawButtonSeat(c, QRectF(342, 6, 24, 24)); // BT_CLOSE 348, 12, 12 x 12

    struct Row {
        int top, bottom; // band around the row's fields and slider
        const char *cn, *en;
        int fieldYs[2]; // value fields (x 134, 48 wide), 0 = none
        int fieldH;
    };
    const Row rows[7] = {
        {20, 67, "高电平 CH1-2", "HI CH1-2", {23, 45}, 20},
        {68, 115, "高电平 CH3-4", "HI CH3-4", {70, 92}, 20},
        {116, 163, "高电平 CH7-8", "HI CH7-8", {118, 140}, 20},
        {168, 198, "AUX-2", "AUX-2", {173, 0}, 20},
        {213, 244, "蓝牙", "Bluetooth", {219, 0}, 20},
        {259, 290, "光纤", "Optical", {265, 0}, 20},
        {306, 334, "同轴", "Coaxial", {313, 0}, 16},
    };
    for (const Row &r : rows) {
        const QRectF band(6, r.top, 332, r.bottom - r.top);
        drawPanel(c, band, 5);
        drawCaption(c, QRectF(14, r.top, 116, r.bottom - r.top), c.tr(r.cn, r.en), cnOr(c, 13, 12),
                    theme::textSoft(), Qt::AlignLeft | Qt::AlignVCenter);
        for (int y : r.fieldYs) {
            if (y) drawWell(c, QRectF(133, y - 1, 50, r.fieldH + 2));
        }
    }
}

// ---------------------------------------------------------------------------
// Car plan, 380 x 380.

void paintCarPlan(Ctx &c, int w, int h)
{
    fillBase(c, w, h);
    drawCaption(c, QRectF(110, 8, 160, 24), c.tr("声场延时分配", "DELAY MAP"), cnOr(c, 15, 13),
                theme::textSoft());
    drawButtonSeat(c, QRectF(344, 6, 24, 24)); // BT_CLOSE 350, 12, 12 x 12
    drawCaption(c, QRectF(2, 54, 26, 18), c.tr("单位", "UNIT"), cnOr(c, 11, 8), theme::caption(),
                Qt::AlignRight | Qt::AlignVCenter);

    // Glow under the car (label 132, 86, 104 x 210).
    QRadialGradient glow(QPointF(184, 191), 120);
    glow.setColorAt(0, QColor(26, 123, 169, 60));
    glow.setColorAt(1, QColor(26, 123, 169, 0));
    c.p.fillRect(QRect(60, 60, 250, 270), glow);

    struct Group {
        QRectF panel;
        QRectF caption;
        const char *cn, *en;
        Qt::Alignment align;
    };
    const Group groups[6] = {
        {QRectF(2, 84, 132, 94), QRectF(8, 87, 90, 16), "前左", "FRONT L", Qt::AlignLeft},
        {QRectF(240, 84, 138, 94), QRectF(276, 87, 96, 16), "前右", "FRONT R", Qt::AlignRight},
        {QRectF(2, 181, 132, 94), QRectF(8, 183, 90, 16), "后左", "REAR L", Qt::AlignLeft},
        {QRectF(240, 181, 138, 94), QRectF(276, 183, 96, 16), "后右", "REAR R", Qt::AlignRight},
        {QRectF(142, 33, 100, 50), QRectF(102, 40, 38, 16), "中置", "CENTER", Qt::AlignRight},
        {QRectF(134, 292, 112, 84), QRectF(250, 330, 60, 16), "超低", "SUB", Qt::AlignLeft},
    };
    for (const Group &g : groups) {
        c.p.save();
        c.p.setPen(QPen(QColor(255, 255, 255, 20), 1));
        c.p.setBrush(QColor(255, 255, 255, 7));
        c.p.drawRoundedRect(g.panel.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        c.p.restore();
        drawCaption(c, g.caption, c.tr(g.cn, g.en), cnOr(c, 12, 9), theme::caption(),
                    g.align | Qt::AlignVCenter);
    }

    // Leaders from each badge through its field to its speaker.
    const int leftRows[6] = {116, 138, 160, 210, 232, 254};
    for (int y : leftRows) {
        hline(c, 40, 106, y, theme::edgeHi());
        hline(c, 252, 329, y, theme::edgeHi());
    }
}

// ---------------------------------------------------------------------------
// Scene manager, 563 x 311 (one picture for both languages, no lettering).

void paintSceneManager(Ctx &c, int w, int h)
{
    fillBase(c, w, h);
    drawHeader(c, w, 32);
    drawButtonSeat(c, QRectF(530, 5, 25, 24)); // BT_CLOSE 532, 6, 21 x 22

    drawPanel(c, QRectF(3, 55, w - 6, 210), 6);
    const int rowY[9] = {58, 82, 104, 128, 150, 174, 198, 220, 244};
    for (int i = 0; i < 9; ++i) {
        if (i % 2 == 0) c.p.fillRect(QRect(5, rowY[i] - 3, w - 10, 22), QColor(255, 255, 255, 8));
        drawWell(c, QRectF(221, rowY[i] - 1, 161, 18)); // Edit_Sence_Name_N 222, y, 159 x 16
        drawWell(c, QRectF(491, rowY[i] - 1, 40, 18));  // Label_Mark_N 495, y, 32 x 16
    }

    // Command bar: seats of BT_SAVE, BT_CALL, BT_DEL and BT_EXIT, all dark:
    // the buttons letter them light (green, and white for Save).
    drawPanel(c, QRectF(3, 267, w - 6, 41), 6);
    for (const QRectF &b : {QRectF(58, 272, 75, 33), QRectF(170, 272, 75, 33), QRectF(284, 272, 75, 33),
                            QRectF(408, 272, 81, 33)})
        drawPlate(c, b, Look::Nor, 5);
}

} // namespace

void paintBackground(Ctx &c, int layout, int width, int height)
{
    switch (layout) {
    case MainWindow:
        return paintMainWindow(c, width, height);
    case MatrixHi:
    case MatrixAux:
    case MatrixBt:
    case MatrixOpt:
    case MatrixCoax:
        return paintMatrix(c, layout - MatrixHi, width, height);
    case GainSettings:
        return paintGainSettings(c, width, height);
    case CarPlan:
        return paintCarPlan(c, width, height);
    case SceneManager:
        return paintSceneManager(c, width, height);
    default:
        return fillBase(c, width, height);
    }
}

} // namespace artgen
