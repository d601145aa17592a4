#include "graph/graph_view.h"

#include "graph/graph_picture.h"

#include "forms/form_styles.h"
#include "forms/look_book.h"
#include "model/captions.h"
#include "model/encodings.h"

#include <QColor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace kx;

namespace {

QString crossoverSheet(const char *image)
{
    return QStringLiteral("DragPushButton{border-image: url(:/PNG/%1);background-color: transparent;}")
        .arg(QLatin1String(image));
}

} // namespace

GraphView::GraphView(Console &console, MainForm &mainForm, QObject *parent)
    : QObject(parent), con(console), form(mainForm), pacer_(console.writer)
{
    QWidget *w = &form.window;
    for (int b = 0; b < kBands; ++b) {
        auto *m = new DragPushButton(QString(), w);
        m->setObjectName(QStringLiteral("BT_Mark_%1").arg(b + 1));
        form::setSheet(m, form::bandMarkerSheet());
        m->resize(kBandMarkerSize, kBandMarkerSize);
        marks_[size_t(b)] = m;
    }
    HPF_Marker = new DragPushButton(QString(), w);
    HPF_Marker->setObjectName(QStringLiteral("BT_Mark_HPF"));
    HPF_Marker->setGeometry(300, 172, CrossoverMarks::Marker_Size, CrossoverMarks::Marker_Size);
    form::setSheet(HPF_Marker, crossoverSheet("H_Nor.png"));
    LPF_Marker = new DragPushButton(QString(), w);
    LPF_Marker->setObjectName(QStringLiteral("BT_Mark_LPF"));
    LPF_Marker->setGeometry(1000, 172, CrossoverMarks::Marker_Size, CrossoverMarks::Marker_Size);
    form::setSheet(LPF_Marker, crossoverSheet("L_Nor.png") +
                              QStringLiteral(" DragPushButton#BT_Mark_LPF:pressed{border-image: url(:/PNG/L_On.png);}"));
    for (DragPushButton *m : {HPF_Marker, LPF_Marker})
        m->setFixedHeightDrag(true);
    // A crossover marker's left edge is its corner's x + 12 (high-pass) or
    // - 12 (low-pass): the corner reaches 20 Hz and 20 kHz at the limits.
    HPF_Marker->setLeftLimits(DragPushButton::kLeftMin + kCrossoverOffset, DragPushButton::kLeftMax + kCrossoverOffset);
    LPF_Marker->setLeftLimits(DragPushButton::kLeftMin - kCrossoverOffset, DragPushButton::kLeftMax - kCrossoverOffset);
    for (DragPushButton *m : marks_)
        form.events.route(m, this);
    form.events.route(HPF_Marker, this);
    form.events.route(LPF_Marker, this);
    // A release anywhere in the window ends a drag whose own release was lost,
    // so the next channel places the crossover markers again.
    form.events.observe([this](QObject *watched, QEvent *event) {
        if (event->type() == QEvent::MouseButtonRelease && markerIndex(watched) == kNone &&
            (HPF_Drag || LPF_Drag || drag_.marker != kNone))
            releaseMarker(kNone);
    });

    con.response.setMarkSink(this);
    connect(form.ui.BT_DISPLAY, &QPushButton::clicked, this, &GraphView::on_BT_DISPLAY_clicked);
}

GraphView::~GraphView() { con.response.setMarkSink(nullptr); }

// ------------------------------------------------------------ painting

void GraphView::updateGraph() { form.window.update(kGraphArea); }

void GraphView::paint(QPainter &p)
{
    const bool dense = p.device() && p.device()->devicePixelRatioF() > 1.0;
    paintGraph(p, kGraphArea, picture(false, dense));
}

GraphPicture GraphView::picture(bool forFile, bool dense) const
{
    const int c = con.store.Current_Channel;
    GraphPicture pic;
    const QColor colour = curveColour(c);
    // A file and a dense screen draw the curve at their own resolution; the
    // window at 1x in whole pixels.
    const bool exact = forFile || dense;
    pic.strokes.push_back({exact ? exactCurve(con.response, c) : windowCurve(con.response, c), colour, 2, false});
    for (const QLine &line : {HPF_Line, LPF_Line})
        pic.strokes.push_back({QPolygonF(QVector<QPointF>{QPointF(line.p1()), QPointF(line.p2())}), colour, 2, true});
    if (Show_Group == 1) {
        const int g = Channel_Position_Class(c);
        for (int i = 0; i < kChannels; ++i)
            if (Channel_Position_Class(i) == g)
                pic.strokes.push_back({exact ? exactCurve(con.response, i) : windowCurve(con.response, i),
                                       QColor(Qt::gray), 1, false});
    }
    if (extra_) {
        // The hook adds the channel's measurement, its predicted result and
        // its target, in that order: the legend names them.
        const size_t first = pic.strokes.size();
        extra_(pic);
        for (size_t k = first; k < pic.strokes.size() && k < first + 3; ++k)
            if (pic.strokes[k].name.isEmpty())
                pic.strokes[k].name = measurementCurveName(int(k - first), con.Language_English != 0);
    }
    if (forFile) {
        // The window's background and child widgets, drawn into the file.
        pic.grid = pic.scale = true;
        for (int b = 0; b < kBands; ++b)
            pic.bandMarks.push_back({QPointF(marks_[size_t(b)]->pos()), b + 1});
        pic.crossoverMarks.push_back({QPointF(HPF_Marker->pos()), true, colour});
        pic.crossoverMarks.push_back({QPointF(LPF_Marker->pos()), false, colour});
    }
    return pic;
}

// ------------------------------------------------------------ placement

void GraphView::placeLabel(int b)
{
    const DragPushButton *m = marks_[size_t(b)];
    form.tables.Edit_Label_Table[size_t(b)]->setGeometry(m->x(), m->y() - kLabelAbove, kLabelSize, kLabelSize);
}

// A marker under the user's mouse stays there: the band it sets follows it.
void GraphView::Mark_Point_Set_Freq(int b)
{
    if (b < 0 || b >= kBands || drag_.marker == b)
        return;
    const int x = ResponseMath::Freq_To_X(con.store.Param_Image.EQ_Freq(con.store.Current_Channel, b));
    DragPushButton *m = marks_[size_t(b)];
    m->setGeometry(x, m->y(), kBandMarkerSize, kBandMarkerSize);
    placeLabel(b);
}

void GraphView::Mark_Point_Set_Gain(int b)
{
    if (b < 0 || b >= kBands || drag_.marker == b)
        return;
    const int gain = std::min<int>(con.store.Param_Image.EQ_Gain(con.store.Current_Channel, b), kEqGainMax);
    const int row = kZeroDbRow - int(std::trunc((gain - kEqGainFlat) / 10.0 * 4));
    DragPushButton *m = marks_[size_t(b)];
    m->setGeometry(m->x(), row - kBandMarkerAbove, kBandMarkerSize, kBandMarkerSize);
    placeLabel(b);
}

void GraphView::hpfMarksPlaced(const CrossoverMarks &marks)
{
    // The graph shows the current channel's corners, also while group
    // curves are computed; a dragged marker stays under the mouse.
    if (marks.Channel != con.store.Current_Channel)
        return;
    HPF_Line.setLine(marks.Line_X, HPF_Line.y1(), marks.Line_X, HPF_Line.y2());
    if (!HPF_Drag)
        HPF_Marker->setGeometry(marks.Marker_Left, marks.Marker_Top, CrossoverMarks::Marker_Size,
                                CrossoverMarks::Marker_Size);
}

void GraphView::lpfMarksPlaced(const CrossoverMarks &marks)
{
    if (marks.Channel != con.store.Current_Channel)
        return;
    LPF_Line.setLine(marks.Line_X, LPF_Line.y1(), marks.Line_X, LPF_Line.y2());
    if (!LPF_Drag)
        LPF_Marker->setGeometry(marks.Marker_Left, marks.Marker_Top, CrossoverMarks::Marker_Size,
                                CrossoverMarks::Marker_Size);
}

// ------------------------------------------------------------ drag edits

void GraphView::Mark_Point_Update_Change(int Band)
{
    const int b = Band;
    if (b < 0 || b >= kBands)
        return;
    con.store.Current_Band = uint8_t(b);
    const DragPushButton *m = marks_[size_t(b)];

    // Only an axis the marker moved along since the press changes its value,
    // so a sideways drag keeps the gain and a vertical one the frequency.
    const bool sameColumn = drag_.marker == b && m->x() == drag_.pos.x();
    const bool sameRow = drag_.marker == b && m->y() == drag_.pos.y();
    const int freq = sameColumn ? drag_.freq : ResponseMath::X_To_Freq(m->x());
    // The gain is read at the marker's centre row.
    const double fromRow = (kZeroDbRow - (m->y() + kBandMarkerAbove)) * 2.5 + kEqGainFlat;
    const int gain = sameRow ? drag_.gain : int(std::trunc(std::clamp(fromRow, 0.0, double(kEqGainMax))));

    // The equaliser stores, shows and sends the band (and places the marker's
    // height when the gain moved).
    emit bandDragged(b, freq, gain);
    placeLabel(b);
}

void GraphView::crossoverDragged(bool high)
{
    DragPushButton *m = high ? HPF_Marker : LPF_Marker;
    const int idx = high ? kHpf : kLpf;
    // The corner lies 12 pixels left (high-pass) or right (low-pass) of the
    // marker's left edge.
    const int corner = high ? m->x() - kCrossoverOffset : m->x() + kCrossoverOffset;
    const bool sameColumn = drag_.marker == idx && m->x() == drag_.pos.x();
    const int freq = sameColumn ? drag_.freq : ResponseMath::X_To_Freq(corner);
    // The crossover editor stores, shows and sends it (own frame, then the
    // linked copies).
    emit crossoverMoved(high ? FilterSide::High : FilterSide::Low, freq);
    updateGraph();
}

void GraphView::HPF_Point_Update_Change() { crossoverDragged(true); }

void GraphView::LPF_Point_Update_Change() { crossoverDragged(false); }

// ------------------------------------------------------------ events

int GraphView::markerIndex(QObject *o) const
{
    if (o == HPF_Marker)
        return kHpf;
    if (o == LPF_Marker)
        return kLpf;
    const auto it = std::find(marks_.begin(), marks_.end(), o);
    return it == marks_.end() ? kNone : int(it - marks_.begin());
}

void GraphView::setCrossoverLook(bool high, bool on)
{
    DragPushButton *m = high ? HPF_Marker : LPF_Marker;
    form::setSheet(m, crossoverSheet(high ? (on ? "H_On.png" : "H_Nor.png") : (on ? "L_On.png" : "L_Nor.png")));
}

void GraphView::pressMarker(int idx, QMouseEvent *event)
{
    // A press ends whatever drag a lost release left behind.
    HPF_Drag = LPF_Drag = 0;
    drag_ = DragStart{};
    DragPushButton *m = idx == kHpf ? HPF_Marker : idx == kLpf ? LPF_Marker : marks_[size_t(idx)];
    m->pressAt(event->localPos());
    if (event->button() != Qt::LeftButton)
        return;
    const int c = con.store.Current_Channel;
    const ParamImage &img = con.store.Param_Image;
    drag_.marker = idx;
    drag_.pos = m->pos();
    if (idx == kHpf) {
        setCrossoverLook(true, true);
        HPF_Drag = 1;
        drag_.freq = img.HPF_Freq(c);
    } else if (idx == kLpf) {
        setCrossoverLook(false, true);
        LPF_Drag = 1;
        drag_.freq = img.LPF_Freq(c);
    } else {
        drag_.freq = img.EQ_Freq(c, idx);
        drag_.gain = img.EQ_Gain(c, idx);
    }
    pacer_.begin();
}

void GraphView::releaseMarker(int idx)
{
    setCrossoverLook(true, false);
    setCrossoverLook(false, false);
    HPF_Drag = LPF_Drag = 0;
    drag_ = DragStart{};
    if (idx >= 0 && idx < kBands) {
        const int c = con.store.Current_Channel;
        con.store.Current_Band = uint8_t(idx);
        con.response.EQ_Response_Update(c);
        con.response.Curve_Points_Update(c);
        Mark_Point_Set_Gain(idx);
    }
    updateGraph();
    // The values the marker was released at leave now.
    pacer_.finish();
}

bool GraphView::routeEvent(QObject *watched, QEvent *event)
{
    const int idx = markerIndex(watched);
    if (idx == kNone)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // the second press of a double click
        pressMarker(idx, static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (!(me->buttons() & Qt::LeftButton) || drag_.marker != idx)
            return true;
        // Move first, then store and send what the marker now shows.
        DragPushButton *m = idx == kHpf ? HPF_Marker : idx == kLpf ? LPF_Marker : marks_[size_t(idx)];
        const int leftBefore = m->x();
        m->dragTo(me->localPos());
        // A crossover's value is its marker's column: a move that keeps the
        // column (a grab, a vertical wobble) stores and sends nothing.
        if ((idx == kHpf || idx == kLpf) && m->x() == leftBefore)
            return true;
        if (idx == kHpf)
            HPF_Point_Update_Change();
        else if (idx == kLpf)
            LPF_Point_Update_Change();
        else
            Mark_Point_Update_Change(idx);
        return true;
    }
    case QEvent::MouseButtonRelease:
        releaseMarker(idx);
        return true;
    default:
        return false;
    }
}

// ------------------------------------------------------------ group overlay

int GraphView::Channel_Position_Class(int c) const
{
    if (c < 0 || c >= kChannels)
        return -1;
    return positionClass(con.store.Param_Image.Output_Role(c));
}

void GraphView::recomputeGroup(int c)
{
    const int g = Channel_Position_Class(c);
    for (int j = 0; j < kChannels; ++j) {
        if (Channel_Position_Class(j) != g)
            continue;
        con.response.HPF_Response_Update(j);
        con.response.LPF_Response_Update(j);
        con.response.EQ_Response_Update(j);
        con.response.Curve_Points_Update(j);
    }
}

void GraphView::channelShown(int ch)
{
    if (Show_Group)
        recomputeGroup(ch);
    updateGraph();
}

void GraphView::showDisplayLook()
{
    const bool en = con.Language_English != 0;
    form::setSheet(form.ui.BT_DISPLAY, form::imageButtonSheet(
        QStringLiteral("BT_DISPLAY"), form::picture(Show_Group ? "AuxDispOn" : "AuxDispNor", en),
        form::picture("AuxDispEnter", en), form::picture("AuxDispOn", en)));
}

void GraphView::on_BT_DISPLAY_clicked()
{
    if (Show_Group == 1) {
        Show_Group = 0;
    } else {
        Show_Group = 1;
        recomputeGroup(con.store.Current_Channel);
    }
    showDisplayLook();
    updateGraph();
}
