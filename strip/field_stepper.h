// Wheel and arrow-key editing of the main window's value fields: one raw
// unit per wheel notch or key press, bigger steps while a key is held, Left
// and Right along a row of fields, and select-all on entering a field (an
// equaliser field also becomes the current band). Fields are known by their
// place in the widget tables, never by their names.
#pragma once

#include "app/console.h"
#include "forms/main_form.h"

#include <QHash>
#include <QObject>
#include <QVector>

class QWidget;

namespace kx {

class CrossoverEditor;
class EqEditor;
class LevelEditor;

class FieldStepper : public QObject, public EventRoute
{
    Q_OBJECT

public:
    FieldStepper(Console &con, MainForm &form, EqEditor &eq, CrossoverEditor &crossovers, LevelEditor &levels,
                 QObject *parent);

    bool routeEvent(QObject *watched, QEvent *event) override;

    enum class Kind {
        Total,
        ChannelVolume,
        ChannelDelay,
        HpfFreq,
        LpfFreq,
        HighShelfFreq,
        LowShelfFreq,
        HighShelfGain,
        LowShelfGain,
        EqFreq,
        EqGain,
        EqQ,
        FocusOnly, // the crossover menu buttons: Left/Right only
    };
    struct Field {
        Kind kind;
        int index; // channel or band, 0-based; 0 for the single fields
        const QVector<QWidget *> *row; // focus row, or null
    };

    // One step of a field: dir +1 up, -1 down; held for an auto-repeated key.
    void step(const Field &f, int dir, bool held);

private:
    void add(QWidget *w, Kind kind, int index, const QVector<QWidget *> *row);
    void moveFocus(QWidget *w, const QVector<QWidget *> &row, int dir);
    void selectAll(QWidget *w, const Field &f);
    void stepVolume(const Field &f, int dir, bool held);
    void stepDelay(int c, int dir, bool held);
    void stepFrequency(const Field &f, int dir, bool held);
    void stepShelfGain(bool high, int dir);
    void stepBand(const Field &f, int dir, bool held);

    Console &con;
    MainForm &form;
    EqEditor &eq;
    CrossoverEditor &crossovers;
    LevelEditor &levels;
    QHash<QObject *, Field> fields;
    QVector<QWidget *> eqFreqRow, eqGainRow, eqQRow, volumeRow, delayRow, crossoverRow;
};

} // namespace kx
