// One TrueType face as the sheet's PDF writer embeds it: characters to glyphs
// through the face's own character map, advances and heights from its
// metrics, and a font file holding only the glyphs a document used.
//
// The face's tables are copied out of Qt's font once per process (the
// sheet's handful of faces are looked up by family), so a face outlives any
// font object and later sheets find it ready.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QFont;

namespace kx {

class PdfFace
{
public:
    // The face Qt draws `font` with, when that is the font's own family and
    // has TrueType outlines; null otherwise (a face with CFF outlines cannot
    // be subset here, and a substitute would not be the family asked for).
    static std::shared_ptr<const PdfFace> load(const QFont &font);

    quint16 glyph(char32_t c) const; // 0 (.notdef) when the face lacks c
    int advance(quint16 glyph) const; // font units
    int unitsPerEm() const { return upem_; }
    int ascender() const { return ascender_; }   // font units above the baseline
    int descender() const { return descender_; } // font units below it (positive)
    int xMin() const { return bbox_[0]; }
    int yMin() const { return bbox_[1]; }
    int xMax() const { return bbox_[2]; }
    int yMax() const { return bbox_[3]; }
    bool bold() const { return bold_; }
    const QByteArray &postScriptName() const { return psName_; }

    // The font file of `glyphs`, ids of this face with glyph 0 first and no
    // repeats: glyph glyphs[k] is k in the file. Parts of composite glyphs
    // missing from the list are appended to it.
    QByteArray subset(std::vector<quint16> &glyphs) const;

private:
    PdfFace() = default;
    bool parse();
    QByteArray glyphData(quint16 glyph) const;

    QByteArray head_, hhea_, maxp_, hmtx_, loca_, glyf_, cmap_, name_, os2_, cvt_, fpgm_, prep_, post_;
    int upem_ = 1000, ascender_ = 0, descender_ = 0, glyphs_ = 0, hMetrics_ = 0;
    int bbox_[4] = {};
    bool longLoca_ = false, bold_ = false;
    int cmapFormat_ = 0, cmapAt_ = 0; // the Unicode subtable used
    QByteArray psName_;
};

} // namespace kx
