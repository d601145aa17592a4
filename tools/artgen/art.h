// kx-artgen: draws every picture of the console's bundle with QPainter.
// The pictures are listed as data in picture_table.cpp; each row names a
// painter (Kind) that knows how to draw that sort of picture at any size.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace artgen
{

enum class Lang { CN, EN };

// Button states. Nor: idle; Enter: under the mouse; On: pressed or selected.
enum class Look { Nor, Enter, On };

// Which states a table row stands for. Trio expands "Base" into BaseNor,
// BaseEnter and BaseOn; Duo into BaseNor and BaseOn; Plain is one picture
// named exactly as written, drawn in the row's own look.
enum class States { Plain, Duo, Trio };

enum class Kind {
    Source,       // input-source button with a glyph and a caption
    Command,      // captioned command button of the EQ and crossover panel
    Menu,         // top-bar menu button with a drop chevron
    Connect,      // link button with a status lamp
    Channel,      // channel selector: colour dot of the channel's curve + caption
    Phase,        // polarity button (caption)
    Mute,         // speaker symbol, struck through when muted
    Arrow,        // small triangle; variant 0 up, 1 down, 2 menu chevron
    WindowButton, // variant 0 close cross, 1 minimise bar
    ThumbV,       // vertical-slider handle; ink = centre line
    ThumbH,       // horizontal-slider handle; ink = centre line
    Led,          // band activity lamp
    Marker,       // round band marker of the graph
    Corner,       // crossover corner marker with a letter
    Group,        // square group / solo key with a digit or letter
    Check,        // matrix point switch
    Badge,        // car-plan channel badge in the channel's colour
    Speaker,      // front view of a driver; variant 0 tweeter, 1 mid, 2 woofer
    Car,          // plan view of the car
    Logo,         // product mark
    Transport,    // variant 0 play, 1 pause
    Background,   // window and dialog backgrounds; variant = Layout below
};

// Background layouts. A background row carries no lettering of its own (the
// captions live in the layout code); "EN" in its English column marks the
// English picture.
enum Layout {
    MainWindow = 0,
    MatrixHi,  // HI: eight input rows, mix volume and mix step
    MatrixAux, // the four two-channel sources
    MatrixBt,
    MatrixOpt,
    MatrixCoax,
    GainSettings,
    CarPlan,
    SceneManager,
};

struct PictureRow {
    const char *name; // resource name without ".png" (base name for Duo/Trio)
    States states;
    Look look;         // look of a Plain row
    int width, height; // pixels; the size of the widget that shows the picture
    Kind kind;
    const char *cn; // lettering of the plain picture ("" for none)
    const char *en; // lettering of the "_EN" variant; nullptr: no English variant
    QRgb ink;       // kind-specific colour; 0 = the theme's default
    int variant;    // kind-specific selector
};

// One picture to draw, after the table's rows are expanded.
struct Picture {
    QString name; // file name without ".png"
    int width = 0, height = 0;
    Kind kind = Kind::Command;
    Look look = Look::Nor;
    Lang lang = Lang::CN;
    QString text;
    QColor ink;
    int variant = 0;
};

// Font families picked once from what is installed.
struct Typefaces {
    QString latin;  // Liberation Sans or DejaVu Sans
    QString narrow; // a condensed sans for long captions
    QString cjk;    // a family with Simplified Chinese coverage
};

struct Ctx {
    QPainter &p;
    const Typefaces &faces;
    Lang lang;
    // Picks the caption of the language being drawn.
    QString tr(const char *cn, const char *en) const { return QString::fromUtf8(lang == Lang::CN ? cn : en); }
};

const std::vector<PictureRow> &pictureTable();
std::vector<Picture> expandTable(const std::vector<PictureRow> &rows);

// The picture at `scale` times its size in pixels (1, 1.5, 2, 3), with that
// device pixel ratio: the same drawing, at the denser resolution.
QImage render(const Picture &pic, const Typefaces &faces, qreal scale = 1.0);
// The application icon, size x size pixels (icon.cpp).
QImage renderAppIcon(int size, const Typefaces &faces);

// Painters of single controls (controls.cpp) and of backgrounds (backgrounds.cpp).
void paintControl(Ctx &c, const Picture &pic);
void paintBackground(Ctx &c, int layout, int width, int height);

} // namespace artgen
