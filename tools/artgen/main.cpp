// kx-artgen --out DIR --qtconf FILE
// kx-artgen --icons DIR --icon-name NAME
//
// Draws every picture of picture_table.cpp into DIR/PNG/<name>.png, and again
// for high-density screens at each factor of kScales as DIR/PNG/<name>@2x.png,
// <name>@1.5x.png (<name>@3x.png for all but the backgrounds), and writes
// DIR/kestrix_art.qrc, which lists them under ":/PNG/" and FILE as
// ":/qt/etc/qt.conf". Style sheets, QIcon and kxPicture (resources.h) pick the
// picture of a screen's factor by those names. With --icons it draws the application icon instead, as
// DIR/hicolor/<n>x<n>/apps/NAME.png for each size of kIconSizes. Runs at build
// time on the offscreen platform; the output depends only on this program and
// the installed fonts.
#include "tools/artgen/art.h"
#include "tools/artgen/painting.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtMath>
#include <cstdio>

namespace artgen
{

QImage render(const Picture &pic, const Typefaces &faces, qreal scale)
{
    const bool opaque = pic.kind == Kind::Background;
    // Drawn in the picture's own pixels on a canvas `scale` times as dense:
    // every line and letter at the screen's resolution, none enlarged.
    QImage img(qCeil(pic.width * scale - 0.001), qCeil(pic.height * scale - 0.001),
               opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(opaque ? QColor(15, 16, 18) : QColor(Qt::transparent));
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    Ctx c{p, faces, pic.lang};
    paintControl(c, pic);
    p.end();
    return img;
}

} // namespace artgen

namespace
{

// The sizes the desktop menus and software centres ask the hicolor theme for.
constexpr int kIconSizes[] = {48, 128, 256};

// The denser copies of every picture, for desktops at 125 .. 300 %: Qt takes
// "@2x" at 2 (and above 1, rounded up, where no nearer copy is looked for);
// kxPicture takes "@1.5x" at 1.25 .. 1.5.
struct Scale {
    qreal factor;
    const char *suffix;
    bool backgrounds; // also the window and dialog backgrounds (large)
};
constexpr Scale kScales[] = {{1.5, "@1.5x", true}, {2.0, "@2x", true}, {3.0, "@3x", false}};

std::vector<std::pair<QString, qreal>> copiesOf(const artgen::Picture &pic)
{
    std::vector<std::pair<QString, qreal>> out{{pic.name, 1.0}};
    for (const Scale &s : kScales)
        if (s.backgrounds || pic.kind != artgen::Kind::Background)
            out.emplace_back(pic.name + QLatin1String(s.suffix), s.factor);
    return out;
}

bool writeImage(const QImage &img, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !img.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "kx-artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

int writeIcons(const QDir &out, const QString &name, const artgen::Typefaces &faces)
{
    for (int size : kIconSizes) {
        const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        if (!out.mkpath(folder)) {
            std::fprintf(stderr, "kx-artgen: cannot create %s/%s\n", qPrintable(out.path()), qPrintable(folder));
            return 1;
        }
        if (!writeImage(artgen::renderAppIcon(size, faces), out.filePath(folder + QLatin1Char('/') + name + ".png")))
            return 1;
    }
    return 0;
}

QString firstInstalled(const QStringList &installed, const QStringList &candidates)
{
    for (const QString &f : candidates) {
        if (installed.contains(f, Qt::CaseInsensitive)) return f;
    }
    return QString();
}

bool pickTypefaces(artgen::Typefaces &faces)
{
    QFontDatabase db;
    const QStringList installed = db.families();
    faces.latin = firstInstalled(installed, {"Liberation Sans", "Arimo", "DejaVu Sans", "FreeSans"});
    faces.narrow = firstInstalled(installed, {"Liberation Sans Narrow", "DejaVu Sans Condensed"});
    faces.cjk = firstInstalled(
        installed, {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC", "Droid Sans Fallback"});
    if (faces.cjk.isEmpty()) {
        const QStringList chinese = db.families(QFontDatabase::SimplifiedChinese);
        if (!chinese.isEmpty()) faces.cjk = chinese.first();
    }
    if (faces.latin.isEmpty() && !installed.isEmpty()) faces.latin = installed.first();
    if (faces.narrow.isEmpty()) faces.narrow = faces.latin;
    if (faces.cjk.isEmpty()) {
        std::fprintf(stderr, "kx-artgen: no font with Chinese glyphs is installed "
                             "(install fonts-wqy-microhei)\n");
        return false;
    }
    return !faces.latin.isEmpty();
}

QString qrcText(const std::vector<artgen::Picture> &pictures, const QString &qtConf)
{
    QString out = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/PNG\">\n");
    for (const artgen::Picture &pic : pictures)
        for (const auto &copy : copiesOf(pic))
            out += QStringLiteral("  <file alias=\"%1.png\">PNG/%1.png</file>\n").arg(copy.first);
    out += QStringLiteral("</qresource>\n<qresource prefix=\"/qt/etc\">\n");
    out += QStringLiteral("  <file alias=\"qt.conf\">%1</file>\n").arg(qtConf.toHtmlEscaped());
    out += QStringLiteral("</qresource>\n</RCC>\n");
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    // Build machines often have no session; a private runtime folder keeps
    // Qt from complaining about it in every build log.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Draws the Kestrix Console picture bundle."));
    args.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Output folder."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption confOption(QStringLiteral("qtconf"), QStringLiteral("qt.conf to bundle."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption iconsOption(QStringLiteral("icons"),
                                         QStringLiteral("Draw the application icon into DIR/hicolor instead."),
                                         QStringLiteral("DIR"));
    const QCommandLineOption iconNameOption(QStringLiteral("icon-name"), QStringLiteral("File name of the icon."),
                                            QStringLiteral("NAME"));
    args.addOptions({outOption, confOption, iconsOption, iconNameOption});
    args.process(app);
    if (args.isSet(iconsOption)) {
        const QString name = args.value(iconNameOption);
        if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
            std::fprintf(stderr, "kx-artgen: --icons needs --icon-name with a plain file name\n");
            return 2;
        }
        artgen::Typefaces faces;
        if (!pickTypefaces(faces)) return 1;
        return writeIcons(QDir(args.value(iconsOption)), name, faces);
    }
    if (!args.isSet(outOption) || !args.isSet(confOption)) {
        std::fprintf(stderr, "kx-artgen: --out and --qtconf are required\n");
        return 2;
    }
    const QString qtConf = QFileInfo(args.value(confOption)).absoluteFilePath();
    if (!QFileInfo(qtConf).isFile()) {
        std::fprintf(stderr, "kx-artgen: %s is not a file\n", qPrintable(qtConf));
        return 2;
    }

    artgen::Typefaces faces;
    if (!pickTypefaces(faces)) return 1;

    const QDir out(args.value(outOption));
    if (!out.mkpath(QStringLiteral("PNG"))) {
        std::fprintf(stderr, "kx-artgen: cannot create %s/PNG\n", qPrintable(out.path()));
        return 1;
    }

    const std::vector<artgen::Picture> pictures = artgen::expandTable(artgen::pictureTable());
    QSet<QString> seen;
    for (const artgen::Picture &pic : pictures) {
        if (seen.contains(pic.name)) {
            std::fprintf(stderr, "kx-artgen: %s is listed twice\n", qPrintable(pic.name));
            return 1;
        }
        seen.insert(pic.name);
        for (const auto &copy : copiesOf(pic))
            if (!writeImage(artgen::render(pic, faces, copy.second),
                            out.filePath(QStringLiteral("PNG/%1.png").arg(copy.first))))
                return 1;
    }

    QSaveFile qrc(out.filePath(QStringLiteral("kestrix_art.qrc")));
    if (!qrc.open(QIODevice::WriteOnly) || qrc.write(qrcText(pictures, qtConf).toUtf8()) < 0 ||
        !qrc.commit()) {
        std::fprintf(stderr, "kx-artgen: cannot write the resource list\n");
        return 1;
    }
    return 0;
}
