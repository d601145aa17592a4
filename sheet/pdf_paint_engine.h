// QPainter's drawing into a page of the sheet's PDF writer: paths, lines,
// rectangles, solid colours, two-colour linear gradients, dashes, clipping
// and text items (through the writer's own text). Every drawing call writes
// its whole graphics state in a saved state of its own, so it sits anywhere
// among the document's own text and rules. Pictures are not drawn (the
// sheet has none).
#pragma once

#include <memory>

class QPaintDevice;

namespace kx {

class PdfDocument;

// A device a QPainter draws on into `doc`'s current page, one unit a point
// (72 dots per inch).
std::unique_ptr<QPaintDevice> makePdfPageDevice(PdfDocument &doc);

} // namespace kx
