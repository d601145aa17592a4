/*
 * Edits the selected channel's 31-band EQ. Each band has frequency, Q and gain fields, a gain
 * slider and an LED, and the editor also owns the PEQ/GEQ mode buttons, bypass, reset and the
 * standard-bands action. Every edit sets fields through a FieldChanges for channel() and, for band
 * edits, records Current_Band first. The widgets are not updated directly: EditCore's
 * fieldsChanged brings back the changed refs, and refreshBand redraws each changed band of the
 * shown channel. Marker updates go out as signals, and graphChanged asks for a redraw.
 */
#include "strip/eq_editor.h"

#include "link/field_changes.h"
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
    // Each lambda captures the band index b, so one handler per kind of edit serves all bands.
    for (int b = 0; b < kBands; ++b) {
        const size_t i = size_t(b);
        connect(t.Edit_EQ_Freq_Table[i], &QLineEdit::returnPressed, this, [this, b] { freqEntered(b); });
        connect(t.Edit_EQ_Q_Table[i], &QLineEdit::returnPressed, this, [this, b] { qEntered(b); });
        connect(t.Edit_EQ_Gain_Table[i], &QLineEdit::returnPressed, this, [this, b] { gainEntered(b); });
        connect(t.Slider_EQ_Gain_Bar_Table[i], &QSlider::valueChanged, this,
                [this, b](int value) { gainSliderChanged(b, value); });
        // LEDs start unlit. showLed later switches them from the stored gain.
        t.BT_LED_Table[i]->setIcon(ledIcon(false));
        // Routes the LED buttons' events to routeEvent, which is where a double click toggles the
        // band.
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
    // With ActionsContextMenu, a right click on the reset button shows the standard-bands action.
    // A left click still runs the confirmed reset.
    ui.BT_EQ_RESET->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(standardBands_, &QAction::triggered, this, &EqEditor::standardBands);
    // The columns, LEDs, markers and bypass show what any change set.
    connect(&con.edits, &EditCore::fieldsChanged, this, &EqEditor::fieldsChanged);
}

void EqEditor::showStandardBandsText()
{
    standardBands_->setText(con.text(QStringLiteral("恢复标准频段（31 个标准频率与 Q，0 dB）"),
                                     QStringLiteral("Back to the standard bands (31 standard frequencies and Q, 0 dB)")));
}

// ------------------------------------------------------------ band edits

namespace {
using fields::FieldId;
using fields::FieldRef;
} // namespace

void EqEditor::setBand(int b, BandField field, int raw)
{
    // A band index outside 0..kBands-1 is ignored before Current_Band is touched.
    if (b < 0 || b >= kBands)
        return;
    con.store.Current_Band = uint8_t(b);
    const int c = channel();
    // Maps the BandField onto its FieldId. Any value other than Freq or Gain is treated as Q.
    const FieldId id = field == BandField::Freq ? FieldId::EQ_Freq
                       : field == BandField::Gain ? FieldId::EQ_Gain
                                                  : FieldId::EQ_Q;
    FieldChanges change(con);
    change.set(FieldRef(id, c, b), raw);
}

void EqEditor::commitBand(int b)
{
    if (b < 0 || b >= kBands)
        return;
    con.store.Current_Band = uint8_t(b);
    const int c = channel();
    // Setting the band to what it holds sends it with its link copies.
    FieldChanges change(con);
    for (FieldId id : {FieldId::EQ_Freq, FieldId::EQ_Gain, FieldId::EQ_Q})
        change.set(FieldRef(id, c, b), fields::read(con.store, FieldRef(id, c, b)));
}

void EqEditor::markerFreq(int b) { emit markerFreqWanted(b); }

void EqEditor::markerGain(int b) { emit markerGainWanted(b); }

void EqEditor::showLed(int b)
{
    // A band is lit whenever its gain differs from kEqGainFlat, in either direction.
    const bool lit = con.store.Param_Image.EQ_Gain(channel(), b) != kEqGainFlat;
    QPushButton *led = form.tables.BT_LED_Table[size_t(b)];
    // Comparing the icons' cache keys skips a setIcon, and its repaint, when the LED already shows
    // the right state.
    if (led->icon().cacheKey() != ledIcon(lit).cacheKey())
        led->setIcon(ledIcon(lit));
}

void EqEditor::commitBandValue(int b, BandField field, int raw) { setBand(b, field, raw); }

void EqEditor::freqEntered(int b)
{
    const int c = channel();
    QLineEdit *field = form.tables.Edit_EQ_Freq_Table[size_t(b)];
    int hz = 0;
    if (!typed::wholeNumber(field->text(), kFreqMin, kFreqMax, &hz)) {
        // A refused text still makes this band the current one and puts the stored frequency back,
        // without setting anything.
        con.store.Current_Band = uint8_t(b);
        field->setText(freqText(con.store.Param_Image.EQ_Freq(c, b)));
        return;
    }
    // An accepted text stays as typed ("020" keeps its zero).
    setBand(b, BandField::Freq, hz);
}

void EqEditor::qEntered(int b)
{
    const int c = channel();
    QLineEdit *field = form.tables.Edit_EQ_Q_Table[size_t(b)];
    double q = 0;
    if (!typed::decimal(field->text(), 0.4, 10.0, &q)) {
        con.store.Current_Band = uint8_t(b);
        field->setText(qText(con.store.Param_Image.EQ_Q(c, b)));
        return;
    }
    setBand(b, BandField::Q, typed::tenths(q));
}

void EqEditor::gainSliderChanged(int b, int value) { setBand(b, BandField::Gain, value); }

void EqEditor::gainEntered(int b)
{
    const int c = channel();
    QLineEdit *field = form.tables.Edit_EQ_Gain_Table[size_t(b)];
    double db = 0;
    if (!typed::decimal(field->text(), -12.0, 12.0, &db)) {
        con.store.Current_Band = uint8_t(b);
        field->setText(eqGainText(con.store.Param_Image.EQ_Gain(c, b)));
        return;
    }
    // Gain is parsed in dB within -12..12 and stored in tenths offset by kEqGainFlat, the raw
    // value of 0 dB.
    setBand(b, BandField::Gain, typed::tenths(db, kEqGainFlat));
}

void EqEditor::ledDoubleClicked(int b)
{
    Store &s = con.store;
    s.Current_Band = uint8_t(b);
    const int c = channel();
    const int gain = s.Param_Image.EQ_Gain(c, b);
    const FieldRef saved(FieldId::EQ_Saved_Gain, c, b);
    FieldChanges change(con);
    // Double-clicking a lit band saves its gain and sets it flat. Example: gain g becomes
    // EQ_Saved_Gain g and EQ_Gain flat. Double-clicking again restores g.
    if (gain == kEqGainFlat) {
        // Back on at the gain it had; a band never switched off stays.
        if (s.EQ_Saved_Gain[c][b] == kEqGainFlat)
            return;
        change.set(FieldRef(FieldId::EQ_Gain, c, b), s.EQ_Saved_Gain[c][b]);
    } else {
        change.set(saved, gain);
        change.set(FieldRef(FieldId::EQ_Gain, c, b), kEqGainFlat);
    }
}

void EqEditor::bandDragged(int b, int freq, int gain)
{
    if (b < 0 || b >= kBands)
        return;
    con.store.Current_Band = uint8_t(b);
    const int c = channel();
    FieldChanges change(con);
    change.set(FieldRef(FieldId::EQ_Freq, c, b), freq);
    // The gain as the slider can show it.
    const QSlider *bar = slider(b);
    // The raw gain is clamped to the range of the band's slider.
    change.set(FieldRef(FieldId::EQ_Gain, c, b), std::clamp(gain, bar->minimum(), bar->maximum()));
}

void EqEditor::on_Edit_Q_SetText_returnPressed()
{
    QLineEdit *field = form.ui.Edit_Q_SetText;
    double q = 0;
    if (!typed::decimal(field->text(), 0.4, 10.0, &q)) {
        // Refused text resets the field to "3.0" and leaves every band's Q as it was.
        field->setText(QStringLiteral("3.0"));
        return;
    }
    const int c = channel();
    {
        FieldChanges change(con);
        for (int b = 0; b < kBands; ++b)
            change.set(FieldRef(FieldId::EQ_Q, c, b), typed::tenths(q));
    }
    // The inner scope ends the change set before the current band is reset to band 0.
    con.store.Current_Band = 0;
}

void EqEditor::on_BT_EQ_RESET_clicked()
{
    if (!con.ask(QStringLiteral("确定要将当前机器复位到出厂模式？"), QStringLiteral("Config flat current channel EQ？")))
        return;
    // A band already at 0 dB sends nothing.
    const int c = channel();
    FieldChanges change(con);
    for (int b = 0; b < kBands; ++b) {
        // Only bands that are not already flat become current and are set. When no band is set,
        // the change set is empty.
        if (con.store.Param_Image.EQ_Gain(c, b) == kEqGainFlat)
            continue;
        con.store.Current_Band = uint8_t(b);
        change.set(FieldRef(FieldId::EQ_Gain, c, b), kEqGainFlat);
    }
}

void EqEditor::standardBands()
{
    const int c = channel();
    Store &s = con.store;
    const ParamImage &img = s.Param_Image;
    // The standard bands are a fresh image's.
    static const ParamImage fresh = [] {
        ParamImage p;
        p.loadDefaults();
        return p;
    }();
    // The change is labelled with the 1-based channel number. Example: c = 0 gives "CH1 · standard
    // bands".
    con.edits.name(con.text(QStringLiteral("通道%1 · 标准频段"), QStringLiteral("CH%1 · standard bands")).arg(c + 1));
    FieldChanges change(con);
    for (int b = 0; b < kBands; ++b) {
        const bool standard = img.EQ_Freq(c, b) == fresh.EQ_Freq(c, b) && img.EQ_Gain(c, b) == fresh.EQ_Gain(c, b) &&
                              img.EQ_Q(c, b) == fresh.EQ_Q(c, b);
        // Every band's saved gain is reset to the fresh value, including bands that already match
        // the standard and are skipped below.
        change.set(FieldRef(FieldId::EQ_Saved_Gain, c, b), fresh.EQ_Gain(c, b));
        if (standard)
            continue;
        change.set(FieldRef(FieldId::EQ_Freq, c, b), fresh.EQ_Freq(c, b));
        change.set(FieldRef(FieldId::EQ_Gain, c, b), fresh.EQ_Gain(c, b));
        change.set(FieldRef(FieldId::EQ_Q, c, b), fresh.EQ_Q(c, b));
    }
}

// ------------------------------------------------------------ modes, bypass

void EqEditor::applyEqMode(bool peq)
{
    // In GEQ mode the frequency and Q fields are greyed and disabled, leaving only the gains
    // editable.
    const QString colour = peq ? QStringLiteral("rgb(255, 255, 255)") : QStringLiteral("rgb(128, 128, 128)");
    for (const auto *family : {&form.tables.Edit_EQ_Freq_Table, &form.tables.Edit_EQ_Q_Table})
        for (QLineEdit *f : *family) {
            form::setSheet(f, form::transparentFieldSheet(f->objectName(), colour));
            f->setEnabled(peq);
        }
    const bool en = con.Language_English != 0;
    const QString prefix = QLatin1String(form::kImagePrefix);
    // Only the active mode's button gets its "On" icon. The other button's icon is cleared, unlike
    // showModeIcons, which gives both buttons an image.
    form.ui.BT_PEQ->setIcon(peq ? QIcon(prefix + form::picture("PeqOn", en)) : QIcon());
    form.ui.BT_GEQ->setIcon(peq ? QIcon() : QIcon(prefix + form::picture("EqGrapOn", en)));
    // Only the mode flag is stored. No field is set, so nothing is sent.
    con.store.PEQ_Mode = peq ? 1 : 0;
}

void EqEditor::on_BT_PEQ_clicked() { applyEqMode(true); }

void EqEditor::on_BT_GEQ_clicked() { applyEqMode(false); }

void EqEditor::showBypass()
{
    const bool en = con.Language_English != 0;
    // A nonzero EQ_Enable shows the normal image, and zero shows the bypass "On" image, each with
    // the same hover and pressed images.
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
    FieldChanges change(con);
    // Toggles EQ_Enable between 0 and 1. The button's image follows from fieldsChanged through
    // showBypass.
    change.set(FieldRef(FieldId::EQ_Enable, c), con.store.Param_Image.EQ_Enable(c) != 0 ? 0 : 1);
}

// ------------------------------------------------------------ display

void EqEditor::refreshBand(int b)
{
    if (b < 0 || b >= kBands)
        return;
    const int c = channel();
    const ParamImage &img = con.store.Param_Image;
    const size_t i = size_t(b);
    const WidgetTables &t = form.tables;
    // A field whose text reads as the stored value is left alone: a rewrite
    // repaints it, and a typed "020" keeps its zero.
    QLineEdit *freq = t.Edit_EQ_Freq_Table[i];
    int hz = 0;
    // Same rule as the crossover fields: text that parses to the stored value is kept as typed.
    if (!typed::wholeNumber(freq->text(), kFreqMin, kFreqMax, &hz) || hz != img.EQ_Freq(c, b))
        freq->setText(freqText(img.EQ_Freq(c, b)));
    QLineEdit *q = t.Edit_EQ_Q_Table[i];
    double qv = 0;
    if (!typed::decimal(q->text(), 0.4, 10.0, &qv) || typed::tenths(qv) != img.EQ_Q(c, b))
        q->setText(qText(img.EQ_Q(c, b)));
    // The gain's text is rewritten when the slider moved (the value changed)
    // or the text does not read as the value; the slider only shows it (a
    // gain beyond its range at its end).
    QLineEdit *gain = t.Edit_EQ_Gain_Table[i];
    double db = 0;
    // showOnSlider returns whether the slider position changed, and a move forces the gain text to
    // be rewritten.
    const bool moved = form::showOnSlider(slider(b), img.EQ_Gain(c, b));
    if (moved || !typed::decimal(gain->text(), -15.0, 15.0, &db) ||
        typed::tenths(db, kEqGainFlat) != img.EQ_Gain(c, b))
        gain->setText(eqGainText(img.EQ_Gain(c, b)));
    markerFreq(b);
    markerGain(b);
    showLed(b);
}

void EqEditor::fieldsChanged(const std::vector<fields::FieldRef> &refs)
{
    const int c = channel();
    bool curves = false;
    // One bit per band of the shown channel. Changes to other channels only set curves and trigger
    // a graph redraw.
    uint32_t bands = 0;
    for (const FieldRef &r : refs) {
        switch (r.id) {
        case FieldId::EQ_Freq:
        case FieldId::EQ_Gain:
        case FieldId::EQ_Q:
            curves = true;
            if (r.at[0] == c)
                bands |= 1u << r.at[1];
            break;
        case FieldId::EQ_Enable:
            curves = true;
            if (r.at[0] == c)
                showBypass();
            break;
        default: break;
        }
    }
    // Current_Band is saved and restored around the redraw so that refreshing bands leaves the
    // selected band as it was.
    const int current = con.store.Current_Band;
    for (int b = 0; b < kBands; ++b)
        if (bands & (1u << b))
            refreshBand(b);
    con.store.Current_Band = uint8_t(current);
    if (curves)
        emit graphChanged();
}

bool EqEditor::routeEvent(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto &leds = form.tables.BT_LED_Table;
    // The watched object is matched against the LED table, and its position gives the band index.
    // Other objects are ignored.
    const auto it = std::find(leds.begin(), leds.end(), watched);
    if (it != leds.end())
        ledDoubleClicked(int(it - leds.begin()));
    return false; // the LED button still sees its double click
}
