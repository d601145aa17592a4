/*
 * Lays out the tuning sheet on a SheetCanvas. SheetPainter walks the content in a fixed order,
 * keeping a running y in points and a page count. It breaks lines, tables and sections itself, so
 * both canvases paginate alike. The image is first put through the store's read-back repair, and
 * the response math is worked out from that copy. paintSheet draws through a QPainter on any paged
 * device. writeSheetPdf takes the sheet's own PDF writer when all embeddable faces are found, and
 * Qt's writer otherwise. saveSheetPdf writes the file only once the whole PDF is in memory.
 */
#include "sheet/tuning_sheet.h"

#include "graph/graph_picture.h"
#include "graph/response_math.h"
#include "link/session.h"
#include "model/captions.h"
#include "model/encodings.h"
#include "model/output_file.h"
#include "model/store.h"
#include "sheet/sheet_canvas.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <memory>
#include <vector>

namespace kx {

namespace {

// A Chinese and an English literal; tr picks one by the sheet's language.
struct Text {
    const char *chinese, *english;
};

// Indexed by source number; inputs() clamps the image's source to the last entry before the
// lookup.
const Text kSourceNames[kSources] = {{"高电平", "HI"}, {"AUX", "AUX"}, {"蓝牙", "BT"}, {"光纤", "OPT"}, {"同轴", "COAX"}};
// Input_Sensitivity byte order.
const Text kSensitivityNames[kSensitivityBytes] = {
    {"高电平 CH1-2", "HI CH1-2"}, {"AUX-2", "AUX-2"},           {"蓝牙", "Bluetooth"},        {"光纤", "Optical"},
    {"同轴", "Coaxial"},          {"高电平 CH3-4", "HI CH3-4"}, {"高电平 CH7-8", "HI CH7-8"},
};
// Position classes 0..4 of the graph's overlay, then the rest (-1).
const Text kClassNames[kPositionClasses + 1] = {
    {"前左", "Front left"}, {"前右", "Front right"}, {"后左", "Rear left"},
    {"后右", "Rear right"}, {"中置", "Centre"},      {"超低、环绕与关闭", "Subwoofers, surround and off"},
};
// Indexed by a channel's Link_Mode, which consoleState clamps to 2.
const Text kLinkModes[3] = {{"均衡与分频", "EQ and filters"}, {"仅均衡", "EQ only"}, {"仅分频", "filters only"}};

constexpr qreal kMargin = 36;    // points, all four sides
constexpr qreal kCellPad = 2.5;  // points inside a table cell
constexpr qreal kPairLabel = 70; // points: the labels of the "Label: value" lines
// The same font both counts the title lines in header and draws the pair values, so the lines cut
// there are the lines drawn.
constexpr SheetFont kPairFont{8.5, false};
constexpr int kTitleLines = 3;   // at most, of the car, the customer, the installer
constexpr int kNotesLines = 12;  // at most, of the notes
const QColor kRule(170, 176, 184);
const QColor kShade(232, 236, 240);
const QColor kInk(20, 22, 26);
const QColor kMuted(90, 96, 104);

// One table column: its width in points and alignment.
struct Column {
    qreal width;
    Qt::Alignment align = Qt::AlignLeft;
};

// Draws one sheet from top to bottom. y is the top of the next thing to draw, in points from the
// page's top. Every section checks the room below y, and calls newPage when a block does not fit.
class SheetPainter
{
public:
    // The body copies the content's image, then updates each channel's high-pass, low-pass and EQ
    // responses, which exactCurve reads for the plots.
    SheetPainter(SheetCanvas &canvas, const QSizeF &page, const SheetContent &content, std::vector<SheetPlot> *plots)
        : cv(canvas), c(content), plots_(plots), en(content.english), pageW(page.width()), pageH(page.height()),
          math(image)
    {
        image = content.image;
        for (int ch = 0; ch < kChannels; ++ch) {
            math.HPF_Response_Update(ch);
            math.LPF_Response_Update(ch);
            math.EQ_Response_Update(ch);
        }
        y = kMargin;
    }

    void paint()
    {
        // The first page's footer is drawn here and every later page's by newPage. That makes
        // pageNo 1 before any plot records its page.
        footer();
        header();
        channelTable();
        consoleState();
        inputs();
        // The curves always start on a second page, whatever room the first page leaves.
        newPage();
        curves();
        eqBands();
        mixMatrix();
    }

private:
    QString tr(const Text &t) const { return QString::fromUtf8(en ? t.english : t.chinese); }
    QString tr(const char *chinese, const char *english) const { return QString::fromUtf8(en ? english : chinese); }
    // The text width between the side margins: on A4, 595.28 − 72 ≈ 523 points.
    qreal width() const { return pageW - 2 * kMargin; }
    // The lowest y the body may reach. On A4 that is 841.89 − 36 − 14 ≈ 792, keeping 14 points
    // above the bottom margin for the footer.
    qreal bottom() const { return pageH - kMargin - 14; } // room for the footer
    static SheetFont font(qreal points, bool bold = false) { return {points, bold}; }

    // Every code point from U+2E80 up counts as breakable on both sides.
    static bool breaksAround(QChar ch) { return ch.unicode() >= 0x2E80; } // CJK: a line may break on either side
    // The lines `s` takes in `w` points: broken at its line feeds, after
    // spaces and around Chinese characters; a word wider than the line is
    // broken where it must.
    QStringList lines(const QString &s, SheetFont f, qreal w)
    {
        // Most cells are a single line that fits, and those are returned without breaking.
        if (!s.contains(QLatin1Char('\n')) && cv.advance(s, f) <= w)
            return {s};
        QStringList out;
        for (const QString &para : s.split(QLatin1Char('\n'))) {
            QString line;
            qreal lineW = 0;
            // Adds a word to the current line, or starts a new line with it. The gap counts only
            // inside a line, so it is dropped at a break. A word that starts an empty line is
            // always taken. Example, w = 50, "ab cd" with ab = 20, a space 5, cd = 30: 20 + 5 + 30
            // = 55 > 50, giving "ab" and "cd".
            const auto place = [&](const QString &gap, const QString &word) {
                const qreal gapW = line.isEmpty() ? 0 : cv.advance(gap, f), wordW = cv.advance(word, f);
                if (line.isEmpty() || lineW + gapW + wordW <= w) {
                    line += (line.isEmpty() ? QString() : gap) + word;
                    lineW += gapW + wordW;
                    return;
                }
                out << line;
                line = word;
                lineW = wordW;
            };
            int i = 0;
            const int n = para.size();
            while (i < n) {
                int wordStart = i;
                // The spaces before a word become its gap.
                while (wordStart < n && para.at(wordStart) == QLatin1Char(' '))
                    ++wordStart;
                int end = wordStart;
                // A Chinese character is a word on its own; otherwise a word runs up to the next
                // space or Chinese character.
                if (end < n && breaksAround(para.at(end)))
                    ++end;
                else
                    while (end < n && para.at(end) != QLatin1Char(' ') && !breaksAround(para.at(end)))
                        ++end;
                const QString gap = para.mid(i, wordStart - i), word = para.mid(wordStart, end - wordStart);
                i = end;
                // Trailing spaces leave an empty word, which adds nothing.
                if (word.isEmpty())
                    continue;
                if (cv.advance(word, f) <= w) {
                    place(gap, word);
                    continue;
                }
                // Wider than the line: a character at a time.
                for (int k = 0; k < word.size(); ++k)
                    place(k == 0 ? gap : QString(), word.mid(k, 1));
            }
            // Each paragraph adds one line even when empty, so blank lines in the notes keep their
            // height.
            out << line;
        }
        return out;
    }
    // Text in a box: one line placed by its alignment, or lines broken to
    // the box's width, the block aligned as a whole.
    void text(const QRectF &r, Qt::Alignment align, const QString &s, SheetFont f, const QColor &colour = kInk)
    {
        if (s.isEmpty())
            return;
        const qreal lineH = cv.height(f), ascent = cv.ascent(f);
        // A text with line feeds is given a width one point over the box, which forces the wrapped
        // path.
        const qreal w = s.contains(QLatin1Char('\n')) ? r.width() + 1 : cv.advance(s, f);
        if (w <= r.width()) { // one line, as most are
            cv.text(lineOrigin(r, align, w, lineH, ascent), s, f, colour);
            return;
        }
        const QStringList ls = lines(s, f, r.width());
        QRectF line(r.left(), align & Qt::AlignVCenter ? r.center().y() - lineH * ls.size() / 2 : r.top(), r.width(),
                    lineH);
        for (const QString &l : ls) {
            // Each line gets a box exactly one line high, so the vertical flags are stripped and
            // only the horizontal alignment places each line.
            cv.text(lineOrigin(line, align & ~Qt::AlignVertical_Mask, cv.advance(l, f), lineH, ascent), l, f, colour);
            line.translate(0, lineH);
        }
    }
    // `s` cut to the part that fits `w` points with "…" after it.
    QString elided(const QString &s, SheetFont f, qreal w)
    {
        if (cv.advance(s, f) <= w)
            return s;
        const QString dots = QStringLiteral("…");
        // Binary search for the longest prefix that fits with the dots. If not even "…" fits, lo
        // stays 0 and the result is "…" alone.
        int lo = 0, hi = s.size(); // s.left(lo) + dots fits; s.left(hi) + dots does not
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            (cv.advance(s.left(mid) + dots, f) <= w ? lo : hi) = mid;
        }
        // Trimmed so that no space is left before the dots.
        return s.left(lo).trimmed() + dots;
    }
    // At most `most` of the lines `s` takes in `w` points, the last ending in
    // "…" where more was cut: a title line the installer typed never pushes
    // the sheet off its page.
    QString atMostLines(const QString &s, SheetFont f, qreal w, int most)
    {
        QStringList ls = lines(s, f, w);
        // Within the limit, `s` is returned unchanged, with its own line feeds.
        if (ls.size() <= most)
            return s;
        ls = ls.mid(0, most);
        QString &last = ls.last();
        const QString dots = QStringLiteral("…");
        // The dots are added to the last kept line if they fit, otherwise that line is cut by
        // elided.
        last = cv.advance(last + dots, f) <= w ? last + dots : elided(last, f, w);
        return ls.join(QLatin1Char('\n'));
    }
    qreal textHeight(const QString &s, SheetFont f, qreal w)
    {
        // The wrapped line count times one line's height: 3 lines of a font 10 points high take
        // 30.
        return cv.height(f) * lines(s, f, w).size();
    }
    void rule(qreal x0, qreal y0, qreal x1, qreal y1, const QColor &colour = kRule, qreal w = 0.5)
    {
        cv.line(QPointF(x0, y0), QPointF(x1, y1), colour, w);
    }

    void footer()
    {
        // pageNo counts the pages begun; footer runs once per page.
        ++pageNo;
        // One line at its place whatever the car's name: the name is cut to
        // the room the sheet's name and the page number leave.
        const SheetFont f = font(7);
        const QString name = tr("调音报告", "Tuning sheet");
        const QString page =
            QStringLiteral(" · ") + tr("第 %1 页", "page %1").replace(QLatin1String("%1"), QString::number(pageNo));
        QString car = c.title.car.simplified();
        if (!car.isEmpty()) {
            // The room left for the car's name is the width minus the sheet's name, the page text
            // and the car's own separator, less 1 point. It is clamped at 0 so elided never gets a
            // negative width.
            const qreal room = width() - cv.advance(name + page + QStringLiteral(" · "), f) - 1;
            car = QStringLiteral(" · ") + elided(car, f, std::max<qreal>(room, 0));
        }
        // One right-aligned line in a 10-point box below bottom(), so the body never reaches it.
        text(QRectF(kMargin, pageH - kMargin - 8, width(), 10), Qt::AlignRight | Qt::AlignVCenter, name + car + page,
             f, kMuted);
    }
    void newPage()
    {
        cv.newPage();
        y = kMargin;
        footer();
    }
    // Starts a new page unless `h` points fit below y.
    void ensure(qreal h)
    {
        // Only the room below y is checked. A block taller than a page still starts just one new
        // page and runs past bottom().
        if (y + h > bottom())
            newPage();
    }
    // A section heading, kept on one page with the first `keepWith` points
    // of what follows it.
    void heading(const QString &s, qreal keepWith = 40)
    {
        // The 22 covers the heading's own 6 + 16 points, so a heading never ends up alone at a
        // page's foot.
        ensure(22 + keepWith);
        y += 6;
        text(QRectF(kMargin, y, width(), 14), Qt::AlignLeft | Qt::AlignVCenter, s, font(11, true));
        y += 16;
    }

    // A table with a shaded header row; rows wrap their cells and break
    // across pages with the header repeated.
    void table(const std::vector<Column> &cols, const QStringList &head, const std::vector<QStringList> &rows,
               qreal points, qreal left = kMargin)
    {
        const SheetFont bodyFont = font(points), headFont = font(points, true);
        const auto rowHeight = [&](const QStringList &cells, SheetFont f) {
            qreal h = 0;
            // A row is as tall as its tallest wrapped cell plus the padding above and below. Cells
            // beyond the columns are ignored.
            for (int i = 0; i < cells.size() && i < int(cols.size()); ++i)
                h = std::max(h, textHeight(cells[i], f, cols[size_t(i)].width - 2 * kCellPad));
            return h + 2 * kCellPad;
        };
        qreal total = 0;
        for (const Column &col : cols)
            total += col.width;
        const auto drawRow = [&](const QStringList &cells, SheetFont f, qreal h, bool shaded) {
            if (shaded)
                cv.fillRect(QRectF(left, y, total, h), kShade);
            qreal x = left;
            for (int i = 0; i < int(cols.size()); ++i) {
                const Column &col = cols[size_t(i)];
                if (i < cells.size())
                    text(QRectF(x + kCellPad, y + kCellPad, col.width - 2 * kCellPad, h - 2 * kCellPad),
                         col.align | Qt::AlignVCenter, cells[i], f);
                x += col.width;
            }
            // A rule under every row, then y moves below it.
            rule(left, y + h, left + total, y + h);
            y += h;
        };
        const qreal headH = rowHeight(head, headFont);
        std::vector<qreal> heights;
        for (const QStringList &row : rows)
            heights.push_back(rowHeight(row, bodyFont));
        // The header is kept on one page with the first row. An empty table keeps only its header.
        ensure(headH + (rows.empty() ? 0 : heights.front()));
        rule(left, y, left + total, y);
        drawRow(head, headFont, headH, true);
        for (size_t r = 0; r < rows.size(); ++r) {
            // A row that does not fit starts a new page, with a top rule and the header repeated.
            // A row taller than a page is still drawn on that new page.
            if (y + heights[r] > bottom()) {
                newPage();
                rule(left, y, left + total, y);
                drawRow(head, headFont, headH, true);
            }
            drawRow(rows[r], bodyFont, heights[r], false);
        }
        y += 4;
    }

    // "Label: value" lines in two columns.
    void pairs(const std::vector<std::pair<QString, QString>> &items, qreal labelWidth)
    {
        const SheetFont labelFont = font(8.5, true), valueFont = kPairFont;
        for (const auto &item : items) {
            // Each pair is at least 12 points high, or the value's wrapped height plus 2. The
            // label stays a single 12-point line at the top.
            const qreal h = std::max<qreal>(12, textHeight(item.second, valueFont, width() - labelWidth) + 2);
            ensure(h);
            text(QRectF(kMargin, y, labelWidth, 12), Qt::AlignLeft | Qt::AlignTop, item.first, labelFont, kMuted);
            text(QRectF(kMargin + labelWidth, y, width() - labelWidth, h), Qt::AlignLeft | Qt::AlignTop, item.second,
                 valueFont);
            y += h;
        }
    }

    static QString channelName(int ch) { return QStringLiteral("CH%1").arg(ch + 1); }
    QString role(int ch) const { return roleName(image.Output_Role(ch), en); }

    QString filterCell(int off, int type, int slope, int freq) const
    {
        // An off filter shows the off name; otherwise two lines, frequency and slope above the
        // filter type.
        if (off)
            return filterOffName(en);
        return freqText(freq) + QStringLiteral(" Hz ") + slopeName(slope) + QLatin1Char('\n') +
               filterTypeName(type, en);
    }

    // ------------------------------------------------------------ page 1
    void header()
    {
        text(QRectF(kMargin, y, width(), 22), Qt::AlignLeft | Qt::AlignVCenter, tr("调音报告", "Tuning sheet"),
             font(18, true));
        // Past the 22-point title plus 6 points of space.
        y += 28;
        std::vector<std::pair<QString, QString>> items;
        const auto add = [&](const char *zh, const char *enText, const QString &value) {
            // Blank values leave out their line. The window's sheet from sheetFromStore sets no
            // scene file, so that line is left out there.
            if (!value.trimmed().isEmpty())
                items.emplace_back(tr(zh, enText), value);
        };
        // The installer's lines: a few lines each at most (the notes, typed
        // in a box of several lines, some more), so the first page keeps its
        // tables whatever was typed.
        const qreal valueW = width() - kPairLabel;
        const auto typed = [&](const QString &value, int most) { return atMostLines(value, kPairFont, valueW, most); };
        add("车辆", "Car", typed(c.title.car, kTitleLines));
        add("客户", "Customer", typed(c.title.customer, kTitleLines));
        add("调音师", "Installer", typed(c.title.installer, kTitleLines));
        add("备注", "Notes", typed(c.title.notes, kNotesLines));
        add("日期", "Date", c.made.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        if (!c.machineName.isEmpty()) {
            QString machine = c.machineName;
            // The firmware version is shown only when it is not negative. sheetFromStore sets it,
            // with the machine's name, only at identity stage 2.
            if (c.firmwareVersion >= 0)
                machine += tr("，固件版本 ", ", firmware version ") + QString::number(c.firmwareVersion);
            add("机器", "Machine", machine);
        } else {
            add("机器", "Machine", tr("未从机器读取", "not read back from a machine"));
        }
        add("场景文件", "Scene file", c.sceneFile);
        pairs(items, kPairLabel);
        y += 4;
    }

    void channelTable()
    {
        heading(tr("输出通道", "Output channels"));
        // The ten columns' shares below add up to 1.0, so the table fills the text width exactly.
        const qreal w = width();
        // Widths as shares of the page's text width.
        const std::vector<Column> cols = {
            {w * 0.055},
            {w * 0.13},
            {w * 0.085, Qt::AlignRight},
            {w * 0.075, Qt::AlignRight},
            {w * 0.08, Qt::AlignRight},
            {w * 0.06, Qt::AlignCenter},
            {w * 0.065, Qt::AlignCenter},
            {w * 0.17},
            {w * 0.17},
            {w * 0.11, Qt::AlignCenter},
        };
        const QStringList head = {tr("通道", "CH"),      tr("角色", "Role"),      tr("音量", "Level"),
                                  tr("延时", "Delay"),   tr("延时", "Delay"),     tr("相位", "Phase"),
                                  tr("静音", "Mute"),    tr("高通", "High-pass"), tr("低通", "Low-pass"),
                                  tr("均衡", "EQ")};
        std::vector<QStringList> rows;
        for (int ch = 0; ch < kChannels; ++ch) {
            const int d = image.CH_Delay(ch);
            // One delay value is shown twice, in centimetres and in milliseconds, filling the two
            // Delay columns.
            rows.push_back({channelName(ch), role(ch), volumeText(image.CH_Volume(ch)),
                            delayText(d, true) + QStringLiteral(" cm"), delayText(d, false) + QStringLiteral(" ms"),
                            image.CH_Phase(ch) ? QStringLiteral("180°") : QStringLiteral("0°"),
                            image.CH_Mute(ch) ? tr("静音", "muted") : QStringLiteral("–"),
                            filterCell(image.HPF_Off(ch), image.HPF_Type(ch), image.HPF_Slope(ch), image.HPF_Freq(ch)),
                            filterCell(image.LPF_Off(ch), image.LPF_Type(ch), image.LPF_Slope(ch), image.LPF_Freq(ch)),
                            image.EQ_Enable(ch) ? tr("启用", "on") : tr("旁通", "bypassed")});
        }
        table(cols, head, rows, 7.5);
    }

    void consoleState()
    {
        // Only a sheet from sheetFromStore carries groups and links. The command-line sheet, from
        // a scene file, skips this whole section.
        if (!c.hasConsoleState)
            return;
        std::vector<std::pair<QString, QString>> items;
        // Four sync groups; a group is listed only when it has two or more members.
        for (int g = 0; g < 4; ++g) {
            QStringList members;
            for (int ch = 0; ch < kChannels; ++ch)
                if (c.Sync_Groups[ch][g])
                    members << channelName(ch);
            if (members.size() > 1)
                items.emplace_back(tr("编组 ", "Group ") + QString::number(g + 1), members.join(QStringLiteral(", ")));
        }
        QStringList links;
        // Each linked pair is listed once (b > a), with the first channel's Link_Mode, clamped to
        // the last of the three names.
        for (int a = 0; a < kChannels; ++a)
            for (int b = a + 1; b < kChannels; ++b)
                if (c.Link_Table[a][b])
                    links << channelName(a) + QStringLiteral(" <-> ") + channelName(b) + QStringLiteral(" (") +
                                 tr(kLinkModes[std::min<int>(c.Link_Mode[a], 2)]) + QLatin1Char(')');
        if (!links.isEmpty())
            items.emplace_back(tr("联调", "Links"), links.join(QStringLiteral(", ")));
        // The heading comes after the gathering, and a single placeholder line stands in when
        // nothing is grouped or linked.
        heading(tr("编组与联调", "Groups and links"));
        if (items.empty())
            items.emplace_back(QString(), tr("没有编组或联调的通道", "no channels grouped or linked"));
        pairs(items, 70);
    }

    void inputs()
    {
        heading(tr("输入与总音量", "Inputs and master"));
        std::vector<std::pair<QString, QString>> items;
        items.emplace_back(tr("音源", "Source"), tr(kSourceNames[std::min<int>(image.Source(), kSources - 1)]));
        QStringList gains;
        for (int s = 0; s < kSources; ++s)
            gains << tr(kSourceNames[s]) + QStringLiteral(" ") +
                         volumeText(std::min<int>(image.u16(off::Input_Gain + 2 * s), kInputGainMax));
        items.emplace_back(tr("输入增益", "Input gains"), gains.join(QStringLiteral(", ")));
        QStringList sens;
        for (int k = 0; k < kSensitivityBytes; ++k) {
            const SensitivityKind kind = sensitivityKind(k);
            // Each byte is clamped to its kind's range before it is formatted: 85..120 for high
            // level, 15..33 for AUX, 0..70 for the rest. High level shows a second, lower figure
            // as well.
            const int lo = kind == SensitivityKind::HighLevel ? 85 : kind == SensitivityKind::Aux ? 15 : 0;
            const int hi = kind == SensitivityKind::HighLevel ? 120 : kind == SensitivityKind::Aux ? 33 : 70;
            const int s = std::clamp<int>(image[off::Input_Sensitivity + k], lo, hi);
            QString v = sensitivityText(kind, s);
            if (kind == SensitivityKind::HighLevel)
                v += QStringLiteral(" / ") + sensitivityLowerText(s);
            sens << tr(kSensitivityNames[k]) + QStringLiteral(" ") + v;
        }
        items.emplace_back(tr("输入灵敏度", "Input sensitivity"), sens.join(QStringLiteral(", ")));
        items.emplace_back(tr("总音量", "Master volume"), volumeText(image.Master_Volume()));
        const int gate = image[off::NoiseGate_Level];
        items.emplace_back(tr("噪声门", "Noise gate"),
                           gate == 0 || gate > 6 ? filterOffName(en)
                                                 : (en ? QStringLiteral("L-%1") : QStringLiteral("%1级")).arg(gate));
        pairs(items, 90);
    }

    // ------------------------------------------------------------ curves
    void legend(const std::vector<int> &channels, qreal left, qreal w)
    {
        const SheetFont f = font(7);
        qreal x = left;
        const qreal item = 80;
        for (int ch : channels) {
            // Items 80 points wide, wrapping 10 points lower when the next would pass the right
            // edge. 12 points follow the last row.
            if (x + item > left + w) {
                x = left;
                y += 10;
            }
            cv.fillRect(QRectF(x, y + 3, 10, 3), curveColour(ch));
            text(QRectF(x + 13, y, item - 14, 9), Qt::AlignLeft | Qt::AlignVCenter,
                 channelName(ch) + QLatin1Char(' ') + role(ch), f);
            x += item;
        }
        y += 12;
    }

    // One plot of the given channels' curves, each in its graph colour, with
    // their measurements when `measured`.
    void plot(const std::vector<int> &channels, const QString &title, qreal left, qreal w, qreal h, bool measured)
    {
        text(QRectF(left, y, w, 12), Qt::AlignLeft | Qt::AlignVCenter, title, font(8.5, true));
        y += 13;
        GraphPicture pic;
        // A grid and scale on white paper, with the scale's text 6 points high.
        pic.grid = pic.scale = true;
        pic.paper = true; // white with a dark grid: little ink, and it reads on paper
        pic.labelSize = 6;
        for (int ch : channels)
            pic.strokes.push_back({exactCurve(math, ch), curveColour(ch), 2, false});
        if (measured)
            for (int ch : channels)
                pic.strokes.insert(pic.strokes.end(), c.measured[ch].begin(), c.measured[ch].end());
        // The scale labels stand left of and below the plot.
        const qreal labelW = 22, labelH = 11;
        const QRectF frame(left + labelW, y, w - labelW, h);
        cv.graph(frame, pic);
        // Each plot's frame is recorded with its page index counted from 0, hence pageNo − 1.
        if (plots_)
            plots_->push_back({pageNo - 1, frame, channels});
        // Below the plot come its labels, then the legend, then one muted note per channel that
        // has a measurement.
        y += h + labelH;
        legend(channels, left + labelW, w - labelW);
        if (measured)
            for (int ch : channels)
                if (!c.measured[ch].empty()) {
                    const QString note = measuredNote(ch);
                    const qreal noteH = textHeight(note, font(7), w - labelW);
                    text(QRectF(left + labelW, y, w - labelW, noteH), Qt::AlignLeft | Qt::AlignTop, note, font(7),
                         kMuted);
                    y += noteH + 1;
                }
    }
    QString measuredNote(int ch) const
    {
        return channelName(ch) + tr("：测量（深色）、以此设置预测（黑色）、目标（黄色虚线）",
                                    ": measured (dark), predicted as set (black), target (dashed yellow)");
    }

    void curves()
    {
        heading(tr("响应曲线", "Response curves"));
        std::vector<int> all;
        for (int ch = 0; ch < kChannels; ++ch)
            all.push_back(ch);
        plot(all, tr("全部通道", "All channels"), kMargin, width(), 150, false);
        // One small plot per side of the car, two to a row, as the graph's
        // group overlay groups the channels; a channel's measurement, when
        // the console keeps one, is drawn in its side's plot.
        struct Side {
            int k;
            std::vector<int> members;
            int notes = 0;
        };
        std::vector<Side> sides;
        for (int k = 0; k <= kPositionClasses; ++k) {
            // The last pass, k = kPositionClasses, gathers the channels of class −1, named by
            // kClassNames's last entry.
            const int cls = k < kPositionClasses ? k : -1;
            Side side{k, {}, 0};
            for (int ch = 0; ch < kChannels; ++ch)
                if (positionClass(image.Output_Role(ch)) == cls) {
                    side.members.push_back(ch);
                    // A side's measured channels are counted so that its row can reserve room for
                    // their notes.
                    side.notes += c.measured[ch].empty() ? 0 : 1;
                }
            if (!side.members.empty())
                sides.push_back(side);
        }
        // Two plots to a row: on A4 each is (523.28 − 14) / 2 ≈ 255 points wide.
        const qreal gap = 14, w = (width() - gap) / 2, h = 90;
        for (size_t i = 0; i < sides.size(); i += 2) {
            // A row reserves room for the side with more notes.
            const int notes = std::max(sides[i].notes, i + 1 < sides.size() ? sides[i + 1].notes : 0);
            // The room a row needs: the title's 13, the plot's 90, 10 for the labels, 24 for two
            // legend rows and 10 per note.
            ensure(13 + h + 10 + 24 + 10 * notes);
            const qreal rowTop = y;
            qreal rowBottom = y;
            for (size_t j = i; j < i + 2 && j < sides.size(); ++j) {
                // Both plots of a row start at its top; y then moves below the taller of the two.
                y = rowTop;
                plot(sides[j].members, tr(kClassNames[sides[j].k]), kMargin + qreal(j - i) * (w + gap), w, h, true);
                rowBottom = std::max(rowBottom, y);
            }
            y = rowBottom;
        }
    }

    // ------------------------------------------------------------ EQ and matrix
    void eqBands()
    {
        bool any = false;
        for (int ch = 0; ch < kChannels; ++ch) {
            if (!image.EQ_Enable(ch))
                continue;
            std::vector<QStringList> rows;
            for (int b = 0; b < kBands; ++b) {
                const int gain = image.EQ_Gain(ch, b);
                // Bands at flat gain are left out. A channel with EQ off, or with no band off
                // flat, gets no table.
                if (gain == kEqGainFlat)
                    continue;
                rows.push_back({QString::number(b + 1), freqText(image.EQ_Freq(ch, b)) + QStringLiteral(" Hz"),
                                eqGainText(gain) + QStringLiteral(" dB"), qText(image.EQ_Q(ch, b))});
            }
            if (rows.empty())
                continue;
            if (!any)
                heading(tr("均衡（与平直不同的频段）", "EQ bands that differ from flat"), 44);
            any = true;
            ensure(44);
            text(QRectF(kMargin, y, width(), 12), Qt::AlignLeft | Qt::AlignVCenter,
                 channelName(ch) + QStringLiteral(" · ") + role(ch), font(8.5, true));
            y += 13;
            // The band table is at most 300 points wide; its shares add up to 1.0.
            const qreal w = std::min<qreal>(width(), 300);
            table({{w * 0.16, Qt::AlignRight}, {w * 0.32, Qt::AlignRight}, {w * 0.3, Qt::AlignRight},
                   {w * 0.22, Qt::AlignRight}},
                  {tr("频段", "Band"), tr("频率", "Frequency"), tr("增益", "Gain"), QStringLiteral("Q")}, rows, 7.5);
        }
    }

    void mixMatrix()
    {
        bool any = false;
        for (int s = 0; s < kSources; ++s) {
            bool on = false;
            for (int i = 0; i < kMatrixInputs; ++i)
                for (int o = 0; o < kChannels; ++o)
                    on = on || image.Mix_Matrix(s, i, o) <= 100;
            if (!on)
                continue;
            // 153 points: the 13 of the page's title, then header and eight rows at 14 each.
            const qreal grid = 13 + 10 * 14; // title, header and eight rows
            if (!any)
                heading(tr("混音矩阵", "Mix matrix"), grid);
            any = true;
            ensure(grid);
            text(QRectF(kMargin, y, width(), 12), Qt::AlignLeft | Qt::AlignVCenter,
                 tr("音源页：", "Source page: ") + tr(kSourceNames[s]), font(8.5, true));
            y += 13;
            std::vector<Column> cols = {{width() * 0.12}};
            QStringList head = {tr("输入", "Input")};
            for (int o = 0; o < kChannels; ++o) {
                cols.push_back({width() * 0.088, Qt::AlignCenter});
                head << channelName(o);
            }
            std::vector<QStringList> rows;
            for (int i = 0; i < kMatrixInputs; ++i) {
                // An input's label gets " 180°" when its phase is inverted on that source page.
                QStringList row = {QStringLiteral("IN%1").arg(i + 1) +
                                   (image.Input_Phase(s, i) ? QStringLiteral(" 180°") : QString())};
                for (int o = 0; o < kChannels; ++o) {
                    const int v = image.Mix_Matrix(s, i, o);
                    // Values up to 100 read as a percentage; anything above is left blank.
                    row << (v <= 100 ? QString::number(v) + QLatin1Char('%') : QString()); // blank: off
                }
                rows.push_back(row);
            }
            table(cols, head, rows, 7.5);
        }
    }

    SheetCanvas &cv;
    const SheetContent &c;
    std::vector<SheetPlot> *plots_;
    const bool en;
    const qreal pageW, pageH;
    ParamImage image; // the content's image, put into the console's ranges
    ResponseMath math;
    qreal y = 0;
    int pageNo = 0;
};

// The image as the console shows it: values it cannot show put back into
// range as after a read-back (an image from a file is untrusted).
ParamImage repaired(const ParamImage &image)
{
    // A throwaway Store does the repair, so the console's own store is never touched.
    auto store = std::make_unique<Store>();
    store->Param_Image = image;
    store->repairAfterReadBack();
    return store->Param_Image;
}

QSizeF pagePoints(Paper paper)
{
    // The page's size in points, the unit the sheet lays out in.
    return QPageSize(paper == Paper::A4 ? QPageSize::A4 : QPageSize::Letter).size(QPageSize::Point);
}

} // namespace

SheetContent sheetFromStore(const Store &store, const LinkSession &session, bool english)
{
    SheetContent c;
    c.image = store.Param_Image;
    c.english = english;
    // The machine's name and firmware version are taken only at identity stage 2; otherwise the
    // sheet says the image was not read back.
    if (session.Identity_Stage == 2) {
        c.machineName = session.Expected_Device_Name;
        c.firmwareVersion = store.Param_Image[off::Firmware_Version];
    }
    c.hasConsoleState = true;
    // Groups, links and link modes are copied as flat arrays: kChannels × 4, kChannels × kChannels
    // and kChannels values.
    std::copy(&store.Sync_Groups[0][0], &store.Sync_Groups[0][0] + kChannels * 4, &c.Sync_Groups[0][0]);
    std::copy(&store.Link_Table[0][0], &store.Link_Table[0][0] + kChannels * kChannels, &c.Link_Table[0][0]);
    std::copy(store.Link_Mode, store.Link_Mode + kChannels, c.Link_Mode);
    return c;
}

bool paintSheet(QPagedPaintDevice &device, const SheetContent &content, Paper paper, std::vector<SheetPlot> *plots)
{
    // No page margins: the sheet places its own kMargin on each side.
    device.setPageLayout(QPageLayout(QPageSize(paper == Paper::A4 ? QPageSize::A4 : QPageSize::Letter),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    SheetContent shown = content;
    // The repair works on a copy, so the caller's content is left as it was.
    shown.image = repaired(content.image);
    PainterCanvas canvas(device, painter, shown.english);
    SheetPainter(canvas, pagePoints(paper), shown, plots).paint();
    // The result of ending the painter, so a device that fails while finishing counts as a
    // failure.
    return painter.end();
}

bool writeSheetPdf(QIODevice &out, const SheetContent &content, Paper paper, QString *why,
                   std::vector<SheetPlot> *plots)
{
    const QString title = content.english ? QStringLiteral("Tuning sheet") : QStringLiteral("调音报告");
    const QString creator = QStringLiteral("Kestrix Console");
    const PdfFaces faces = sheetFaces();
    bool drawn = false;
    // Only when a face is found for each list; otherwise Qt's writer draws the sheet.
    if (faces.complete()) {
        PdfDocument doc(pagePoints(paper), faces);
        doc.setTitle(title);
        doc.setCreator(creator);
        SheetContent shown = content;
        shown.image = repaired(content.image);
        PdfCanvas canvas(doc, shown.english);
        SheetPainter(canvas, pagePoints(paper), shown, plots).paint();
        const QByteArray bytes = doc.finish();
        // Drawn counts only when every byte reached the device.
        drawn = out.write(bytes) == bytes.size();
    } else {
        // Without TrueType faces to embed, Qt's PDF writer does it (slower).
        QPdfWriter writer(&out);
        writer.setCreator(creator);
        writer.setTitle(title);
        // paintSheet repairs the image itself, so the content goes in as given.
        drawn = paintSheet(writer, content, paper, plots);
    }
    // The reason is set only for a drawing failure, and only when a place for it was given.
    if (!drawn && why)
        *why = QStringLiteral("the sheet could not be drawn");
    return drawn;
}

bool saveSheetPdf(const QString &path, const SheetContent &content, Paper paper, QString *why)
{
    // Drawn into memory first, so the file is only touched by a whole sheet.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A failure while drawing returns before the path is opened at all.
    if (!writeSheetPdf(buffer, content, paper, why))
        return false;
    return writeOutputFile(path, buffer.data(), why);
}

} // namespace kx
