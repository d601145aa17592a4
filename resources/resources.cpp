#include "resources/resources.h"

#include <QFileInfo>
#include <QFont>
#include <QPixmapCache>
#include <QGuiApplication>
#include <QFontDatabase>
#include <QStringList>

// Q_INIT_RESOURCE declares the generated initialiser at the point of use, so it
// must stay at global scope, outside any namespace.
void kxInitResources()
{
    Q_INIT_RESOURCE(kestrix_art);
    // A style sheet's picture is looked up in the pixmap cache by a key that
    // holds the file's time stamp in local time; each conversion to local
    // time re-reads the zone file (/etc/localtime) when TZ is unset, a few
    // microseconds per picture and widget. Naming that same file in TZ keeps
    // the zone and lets the C library read it once.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    // The backgrounds alone (the window's, the sources dialog's five pages,
    // the car plan) pass the pixmap cache's 10 MB, so an opened dialog would
    // decode its pictures again each time.
    QPixmapCache::setCacheLimit(64 * 1024);
}

void kxRegisterFonts()
{
    const QStringList installed = QFontDatabase().families();
    const auto present = [&installed](const QString &family) {
        return installed.contains(family, Qt::CaseInsensitive);
    };
    const auto available = [&present](const QStringList &candidates) {
        QStringList found;
        for (const QString &family : candidates) {
            if (present(family)) found << family;
        }
        return found;
    };

    // Candidates in order of preference; only installed ones are registered.
    const QStringList cjk = available({"Microsoft YaHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC",
                                       "Source Han Sans SC", "Noto Sans SC", "Droid Sans Fallback"});
    const QStringList cjkLight = available({"Microsoft YaHei Light", "Noto Sans CJK SC Light"}) + cjk;
    const QStringList sans = available({"Liberation Sans", "Arimo", "DejaVu Sans", "FreeSans"});
    const QStringList narrow =
        available({"Liberation Sans Narrow", "Arial Narrow", "DejaVu Sans Condensed", "Roboto Condensed"});

    // Latin families carry Chinese captions too ("关于Corvane Kestrix" in
    // Arial), so a CJK family ends each Latin list.
    const struct {
        const char *family;
        QStringList substitutes;
    } table[] = {
        {"微软雅黑", cjk + sans},
        {"微软雅黑 Light", cjkLight + sans},
        {"Arial", sans + cjk},
        {"Agency FB", narrow + sans + cjk},
    };
    for (const auto &entry : table) {
        const QString family = QString::fromUtf8(entry.family);
        if (!present(family) && !entry.substitutes.isEmpty())
            QFont::insertSubstitutions(family, entry.substitutes);
    }

    // Fields without a family of their own use the application font. The
    // forms were laid out for the Windows interface font; the usual Linux
    // default (DejaVu Sans) is wider and cuts "20000" in the 33-pixel EQ
    // fields, so take the Arial-metric family there.
    if (!present(QStringLiteral("Segoe UI")) && !sans.isEmpty() && QGuiApplication::instance()) {
        QFont font = QGuiApplication::font();
        font.setFamily(QStringLiteral("Arial"));
        QGuiApplication::setFont(font);
    }
}
