#include "strip/eq_editor.h"

#include "edit/link_rules.h"
#include "forms/form_styles.h"
#include "forms/look_book.h"
#include "forms/slider_drive.h"
#include "model/encodings.h"
#include "model/typed_value.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

using namespace kx;


EqEditor::EqEditor(Console &console, MainForm &mainForm, QObject *parent)
    : QObject(parent), con(console), form(mainForm), ledNor_(QStringLiteral(":/PNG/LedNor.png")),
      ledOn_(QStringLiteral(":/PNG/LedOn.png"))
{
    const WidgetTables &t = form.tables;
    for (int b = 0; b < kBands; ++b) {
        const size_t i = size_t(b);
        connect(t.Edit_EQ_Freq_Table[i], &QLineEdit::returnPressed, this, [this, b] { freqEntered(b); });
        connect(t.Edit_EQ_Q_Table[i], &QLineEdit::returnPressed, this, [this, b] { qEntered(b); });
        connect(t.Edit_EQ_Gain_Table[i], &QLineEdit::returnPressed, this, [this, b] { gainEntered(b); });
        connect(t.Slider_EQ_Gain_Bar_Table[i], &QSlider::valueChanged, this,
                [this, b](int value) { gainSliderChanged(b, value); });
        t.BT_LED_Table[i]->setIcon(ledIcon(false));
        form.events.route(t.BT_LED_Table[i], this);
    }
    Ui::Tarnell &ui = form.ui;
    connect(ui.Edit_Q_SetText, &QLineEdit::returnPressed, this, &EqEditor::on_Edit_Q_SetText_returnPressed);
    connect(ui.BT_PEQ, &QPushButton::clicked, this, &EqEditor::on_BT_PEQ_clicked);
    connect(ui.BT_GEQ, &QPushButton::clicked, this, &EqEditor::on_BT_GEQ_clicked);
    connect(ui.BT_EQ_BYPASS, &QPushButton::clicked, this, &EqEditor::on_BT_EQ_BYPASS_clicked);
    connect(ui.BT_EQ_RESET, &QPushButton::clicked, this, &EqEditor::on_BT_EQ_RESET_clicked);
    standardBands_ = new QAction(ui.BT_EQ_RESET);
    showStandardBandsText();
    ui.BT_EQ_RESET->addAction(standardBands_);
    ui.BT_EQ_RESET->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(standardBands_, &QAction::triggered, this, &EqEditor::standardBands);
}

void EqEditor::showStandardBandsText()
{
    standardBands_->setText(con.text(QStringLiteral("恢复标准频段（31 个标准频率与 Q，0 dB）"),
                                     QStringLiteral("Back to the standard bands (31 standard frequencies and Q, 0 dB)")));
}

// ------------------------------------------------------------ band commit

void EqEditor::commitBand(int b)
{
    const int c = channel();
    // The band's own frame follows its linked copies at once; the display
    // work comes after, so the machine hears of the edit first.
    commitBandFrames(con, c, b);
    con.response.EQ_Response_Update(c);
    con.response.Curve_Points_Update(c);
    emit graphChanged();
}

void EqEditor::markerFreq(int b) { emit markerFreqWanted(b); }

void EqEditor::markerGain(int b) { emit markerGainWanted(b); }

void EqEditor::showLed(int b)
{
    const bool lit = con.store.Param_Image.EQ_Gain(channel(), b) != kEqGainFlat;
    QPushButton *led = form.tables.BT_LED_Table[size_t(b)];
    if (led->icon().cacheKey() != ledIcon(lit).cacheKey())
        led->setIcon(ledIcon(lit));
}

void EqEditor::storeGain(int b, int raw)
{
    con.store.Current_Band = uint8_t(b);
    raw = std::clamp(raw, 0, kEqGainMax);
    con.store.Param_Image.EQ_Gain(channel(), b) = uint16_t(raw);
    form.tables.Edit_EQ_Gain_Table[size_t(b)]->setText(eqGainText(raw));
    commitBand(b);
    markerGain(b);
    showLed(b);
}

bool EqEditor::moveGain(int b, int raw)
{
    return form::driveSlider(slider(b), raw, [&](int shown) { storeGain(b, shown); });
}

// ------------------------------------------------------------ band families

void EqEditor::commitBandValue(int b, BandField field, int raw)
{
    if (b < 0 || b >= kBands)
        return;
    Store &s = con.store;
    s.Current_Band = uint8_t(b);
    const int c = channel();
    ParamImage &img = s.Param_Image;
    const size_t i = size_t(b);
    switch (field) {
    case BandField::Freq:
        img.EQ_Freq(c, b) = uint16_t(std::clamp(raw, kFreqMin, kFreqMax));
        form.tables.Edit_EQ_Freq_Table[i]->setText(freqText(img.EQ_Freq(c, b)));
        commitBand(b);
        markerFreq(b);
        break;
    case BandField::Gain:
        img.EQ_Gain(c, b) = uint16_t(std::clamp(raw, 0, kEqGainMax));
        moveGain(b, img.EQ_Gain(c, b));
        form.tables.Edit_EQ_Gain_Table[i]->setText(eqGainText(img.EQ_Gain(c, b)));
        commitBand(b);
        markerGain(b);
        showLed(b);
        break;
    case BandField::Q:
        img.EQ_Q(c, b) = uint8_t(std::clamp(raw, kQMin, kQMax));
        form.tables.Edit_EQ_Q_Table[i]->setText(qText(img.EQ_Q(c, b)));
        commitBand(b);
        break;
    }
}

void EqEditor::freqEntered(int b)
{
    con.store.Current_Band = uint8_t(b);
    const int c = channel();
    QLineEdit *field = form.tables.Edit_EQ_Freq_Table[size_t(b)];
    int hz = 0;
    if (!typed::wholeNumber(field->text(), kFreqMin, kFreqMax, &hz)) {
        field->setText(freqText(con.store.Param_Image.EQ_Freq(c, b)));
        return;
    }
    // An accepted text stays as typed ("020" keeps its zero).
    con.store.Param_Image.EQ_Freq(c, b) = uint16_t(hz);
    commitBand(b);
    markerFreq(b);
}

void EqEditor::qEntered(int b)
{
    con.store.Current_Band = uint8_t(b);
    const int c = channel();
    QLineEdit *field = form.tables.Edit_EQ_Q_Table[size_t(b)];
    double q = 0;
    if (!typed::decimal(field->text(), 0.4, 10.0, &q)) {
        field->setText(qText(con.store.Param_Image.EQ_Q(c, b)));
        return;
    }
    con.store.Param_Image.EQ_Q(c, b) = uint8_t(std::clamp(typed::tenths(q), kQMin, kQMax));
    commitBand(b);
}

void EqEditor::gainSliderChanged(int b, int value) { storeGain(b, value); }

void EqEditor::gainEntered(int b)
{
    con.store.Current_Band = uint8_t(b);
    const int c = channel();
    QLineEdit *field = form.tables.Edit_EQ_Gain_Table[size_t(b)];
    double db = 0;
    if (!typed::decimal(field->text(), -12.0, 12.0, &db)) {
        field->setText(eqGainText(con.store.Param_Image.EQ_Gain(c, b)));
        return;
    }
    const int raw = std::clamp(typed::tenths(db, kEqGainFlat), 0, kEqGainMax);
    con.store.Param_Image.EQ_Gain(c, b) = uint16_t(raw);
    // A gain the slider did not show yet is committed twice: as the slider's
    // gain edit and as the typed one.
    moveGain(b, raw);
    commitBand(b);
    markerGain(b);
    showLed(b);
}

void EqEditor::ledDoubleClicked(int b)
{
    Store &s = con.store;
    s.Current_Band = uint8_t(b);
    const int c = channel();
    ParamImage &img = s.Param_Image;
    QPushButton *led = form.tables.BT_LED_Table[size_t(b)];
    if (img.EQ_Gain(c, b) == kEqGainFlat) {
        if (s.EQ_Saved_Gain[c][b] == kEqGainFlat)
            return;
        led->setIcon(ledIcon(true));
        img.EQ_Gain(c, b) = uint16_t(std::min<int>(s.EQ_Saved_Gain[c][b], kEqGainMax));
    } else {
        led->setIcon(ledIcon(false));
        s.EQ_Saved_Gain[c][b] = img.EQ_Gain(c, b);
        img.EQ_Gain(c, b) = kEqGainFlat;
    }
    moveGain(b, img.EQ_Gain(c, b));
    form.tables.Edit_EQ_Gain_Table[size_t(b)]->setText(eqGainText(img.EQ_Gain(c, b)));
    commitBand(b);
    markerGain(b);
}

void EqEditor::bandDragged(int b, int freq, int gain)
{
    if (b < 0 || b >= kBands)
        return;
    Store &s = con.store;
    s.Current_Band = uint8_t(b);
    const int c = channel();
    s.Param_Image.EQ_Freq(c, b) = uint16_t(std::clamp(freq, kFreqMin, kFreqMax));
    form.tables.Edit_EQ_Freq_Table[size_t(b)]->setText(freqText(s.Param_Image.EQ_Freq(c, b)));
    s.Param_Image.EQ_Gain(c, b) = uint16_t(std::clamp(gain, 0, kEqGainMax));
    // A gain the slider shows already commits the frequency alone.
    if (!moveGain(b, s.Param_Image.EQ_Gain(c, b)))
        commitBand(b);
}

void EqEditor::on_Edit_Q_SetText_returnPressed()
{
    QLineEdit *field = form.ui.Edit_Q_SetText;
    double q = 0;
    if (!typed::decimal(field->text(), 0.4, 10.0, &q)) {
        field->setText(QStringLiteral("3.0"));
        return;
    }
    const int r = std::clamp(typed::tenths(q), kQMin, kQMax);
    const int c = channel();
    for (int b = 0; b < kBands; ++b) {
        con.store.Current_Band = uint8_t(b);
        con.store.Param_Image.EQ_Q(c, b) = uint8_t(r);
        form.tables.Edit_EQ_Q_Table[size_t(b)]->setText(qText(r));
        commitBand(b);
    }
    con.store.Current_Band = 0;
}

void EqEditor::on_BT_EQ_RESET_clicked()
{
    if (!con.ask(QStringLiteral("确定要将当前机器复位到出厂模式？"), QStringLiteral("Config flat current channel EQ？")))
        return;
    // A band already at 0 dB does not move its slider and sends nothing.
    for (int b = 0; b < kBands; ++b) {
        moveGain(b, kEqGainFlat);
        markerGain(b);
    }
}

void EqEditor::standardBands()
{
    const int c = channel();
    Store &s = con.store;
    ParamImage &img = s.Param_Image;
    // The standard bands are a fresh image's.
    static const ParamImage fresh = [] {
        ParamImage p;
        p.loadDefaults();
        return p;
    }();
    const int selected = s.Current_Band;
    con.edits.name(con.text(QStringLiteral("通道%1 · 标准频段"), QStringLiteral("CH%1 · standard bands")).arg(c + 1));
    for (int b = 0; b < kBands; ++b) {
        const bool standard = img.EQ_Freq(c, b) == fresh.EQ_Freq(c, b) && img.EQ_Gain(c, b) == fresh.EQ_Gain(c, b) &&
                              img.EQ_Q(c, b) == fresh.EQ_Q(c, b);
        s.EQ_Saved_Gain[c][b] = fresh.EQ_Gain(c, b);
        if (standard)
            continue;
        img.EQ_Freq(c, b) = fresh.EQ_Freq(c, b);
        img.EQ_Gain(c, b) = fresh.EQ_Gain(c, b);
        img.EQ_Q(c, b) = fresh.EQ_Q(c, b);
        commitBandFrames(con, c, b);
    }
    con.response.EQ_Response_Update(c);
    con.response.Curve_Points_Update(c);
    for (int b = 0; b < kBands; ++b)
        refreshBand(b);
    s.Current_Band = uint8_t(selected);
    emit graphChanged();
}

// ------------------------------------------------------------ modes, bypass

void EqEditor::applyEqMode(bool peq)
{
    const QString colour = peq ? QStringLiteral("rgb(255, 255, 255)") : QStringLiteral("rgb(128, 128, 128)");
    for (const auto *family : {&form.tables.Edit_EQ_Freq_Table, &form.tables.Edit_EQ_Q_Table})
        for (QLineEdit *f : *family) {
            form::setSheet(f, form::transparentFieldSheet(f->objectName(), colour));
            f->setEnabled(peq);
        }
    const bool en = con.Language_English != 0;
    const QString prefix = QLatin1String(form::kImagePrefix);
    form.ui.BT_PEQ->setIcon(peq ? QIcon(prefix + form::picture("PeqOn", en)) : QIcon());
    form.ui.BT_GEQ->setIcon(peq ? QIcon() : QIcon(prefix + form::picture("EqGrapOn", en)));
    con.store.PEQ_Mode = peq ? 1 : 0;
}

void EqEditor::on_BT_PEQ_clicked() { applyEqMode(true); }

void EqEditor::on_BT_GEQ_clicked() { applyEqMode(false); }

void EqEditor::showBypass()
{
    const bool en = con.Language_English != 0;
    const bool inCircuit = con.store.Param_Image.EQ_Enable(channel()) != 0;
    form::setSheet(form.ui.BT_EQ_BYPASS, form::imageButtonSheet(
        QStringLiteral("BT_EQ_BYPASS"), form::picture(inCircuit ? "EqBypassNor" : "EqBypassOn", en),
        form::picture("EqBypassEnter", en), form::picture("EqBypassOn", en)));
}

void EqEditor::showModeIcons()
{
    const bool en = con.Language_English != 0;
    const bool peq = con.store.PEQ_Mode != 0;
    const QString prefix = QLatin1String(form::kImagePrefix);
    form.ui.BT_PEQ->setIcon(QIcon(prefix + form::picture(peq ? "PeqOn" : "PeqNor", en)));
    form.ui.BT_GEQ->setIcon(QIcon(prefix + form::picture(peq ? "EqGrapNor" : "EqGrapOn", en)));
}

void EqEditor::on_BT_EQ_BYPASS_clicked()
{
    const int c = channel();
    con.edit([&](Store &s) { s.Param_Image.EQ_Enable(c) = s.Param_Image.EQ_Enable(c) != 0 ? 0 : 1; },
             [&](CommandSet &cmd) { cmd.CMD_EQ_BYPASS(c); });
    showBypass();
}

// ------------------------------------------------------------ display

void EqEditor::refreshBand(int b)
{
    Store &s = con.store;
    s.Current_Band = uint8_t(b);
    const int c = channel();
    const ParamImage &img = s.Param_Image;
    const size_t i = size_t(b);
    const WidgetTables &t = form.tables;
    // Unchanged texts are left alone: a rewrite repaints the field.
    const auto show = [](QLineEdit *f, const QString &text) {
        if (f->text() != text)
            f->setText(text);
    };
    show(t.Edit_EQ_Gain_Table[i], eqGainText(img.EQ_Gain(c, b)));
    show(t.Edit_EQ_Freq_Table[i], freqText(img.EQ_Freq(c, b)));
    show(t.Edit_EQ_Q_Table[i], qText(img.EQ_Q(c, b)));
    if (form::showOnSlider(slider(b), img.EQ_Gain(c, b))) {
        const int shown = slider(b)->value();
        s.Param_Image.EQ_Gain(c, b) = uint16_t(shown);
        show(t.Edit_EQ_Gain_Table[i], eqGainText(shown));
        // The selection re-sends the shown channel's band whose slider moved;
        // no link copy and no recompute per band (the refresh recomputes once).
        sendBand(con, c, b);
    }
    markerFreq(b);
    markerGain(b);
    showLed(b);
}

bool EqEditor::routeEvent(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto &leds = form.tables.BT_LED_Table;
    const auto it = std::find(leds.begin(), leds.end(), watched);
    if (it != leds.end())
        ledDoubleClicked(int(it - leds.begin()));
    return false; // the LED button still sees its double click
}
