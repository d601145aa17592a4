// Two parameter images compared field by field, as rows a person reads:
// "CH3 FL-Woofer · EQ band 12 · gain · -3.0 dB · 0.0 dB". Used by the compare
// with the machine, the compare of scene files and `--diff`. No widgets.
#pragma once

#include "model/field_table.h"
#include "model/param_image.h"

#include <QString>
#include <vector>

namespace kx::compare {

struct Row {
    enum Section : uint8_t {
        Field,        // a named field whose shown values differ
        SetOnMachine, // a field the machine changes by itself (kept apart when asked)
        Reserved,     // a byte no field names, by its offset
    };
    Section section;
    fields::FieldRef ref; // Field and SetOnMachine rows
    int offset;           // the element's first byte in the image
    int a, b;             // stored values (bytes for Reserved rows)
    bool sendable;        // a command carries it
};

struct Options {
    bool english = true;
    bool delayInCm = true;
    // Put the fields the machine changes by itself in their own section
    // (a compare with the machine); otherwise they are fields like the rest.
    bool machineSetApart = false;
};

// The rows' words are made when they are asked for (a table shows the rows
// in view), not when the images are compared.
struct Comparison {
    std::vector<Row> rows; // fields, then the machine's own, then reserved bytes; image order in each
    ParamImage names;      // the image whose roles name the channels (side a)
    Options options;
    bool agree() const { return rows.empty(); }
    int count(Row::Section s) const;

    // "CH3 FL-Woofer · EQ band 12 · gain", "reserved byte 2306".
    QString label(const Row &row) const;
    // Side a's and side b's value in display units ("-3.0 dB", "0x1F").
    QString aText(const Row &row) const;
    QString bText(const Row &row) const;
    // "label · a · b", the words of the dialog and of --diff.
    QString line(const Row &row) const;
};

// Rows name channels with the roles of `a`.
Comparison compareImages(const ParamImage &a, const ParamImage &b, const Options &opt = {});

} // namespace kx::compare
