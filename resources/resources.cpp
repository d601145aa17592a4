#include "resources/resources.h"
#include "resources/screen_density.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QPixmapCache>
#include <QGuiApplication>
#include <QFontDatabase>
#include <QStringList>
#include <QApplication>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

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
    // decode its pictures again each time; at 2x the window's background
    // alone is 14 MB, and it is taken four times at the start (the window's
    // sheet twice, its palette twice). The cache takes no limit before the
    // application object exists (it ignores the call), so the limit is set
    // as the application is built, or now where it exists.
    qAddPreRoutine([] { QPixmapCache::setCacheLimit(64 * 1024); });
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

void kxEnableHighDpi(int argc, const char *const *argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // 125 % and 150 % as they are: the default rounding would draw a 150 %
    // desktop at 2 and a 125 % one at 1.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // But an X screen a few per cent off 96 (or 192) DPI is drawn at exactly
    // 1 (or 2): at 1.04 every picture would come from its 2x copy, scaled down.
    kx::chooseScreenScale(argc, argv);
}

QPixmap kxPicture(const QString &path, qreal devicePixelRatio)
{
    struct Copy {
        qreal factor;
        const char *suffix;
    };
    static const Copy copies[] = {{1.0, ""}, {1.5, "@1.5x"}, {2.0, "@2x"}, {3.0, "@3x"}};
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? path : path.left(dot);
    const QString ext = dot < 0 ? QString() : path.mid(dot);
    QString best = path;
    qreal bestFactor = 1.0;
    for (const Copy &c : copies) {
        const QString name = stem + QLatin1String(c.suffix) + ext;
        if (c.factor > 1.0 && !QFileInfo::exists(name))
            continue;
        best = name;
        bestFactor = c.factor;
        if (c.factor >= devicePixelRatio - 0.01)
            break;
    }
    QPixmap pixmap(best);
    pixmap.setDevicePixelRatio(bestFactor);
    return pixmap;
}

namespace
{
const char *const kBackgroundProperty = "kxBackground";
const char *const kRatioProperty = "kxRatio";

// Takes a window's pictures again when it lands on a screen of another factor.
void follow(QWidget *window)
{
    const qreal ratio = window->devicePixelRatioF();
    const QVariant before = window->property(kRatioProperty);
    window->setProperty(kRatioProperty, ratio);
    if (!before.isValid() || qFuzzyCompare(before.toReal(), ratio))
        return;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        // The style sheet's pictures are kept per widget from its polish.
        w->style()->unpolish(w);
        w->style()->polish(w);
        const QString bg = w->property(kBackgroundProperty).toString();
        if (!bg.isEmpty())
            kxSetBackground(w, bg);
        w->updateGeometry();
        w->update();
    }
}

class ScreenFollower : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show) {
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow()) {
                if (event->type() == QEvent::Show && !w->property(kRatioProperty).isValid())
                    w->setProperty(kRatioProperty, w->devicePixelRatioF());
                else if (event->type() == QEvent::ScreenChangeInternal)
                    QMetaObject::invokeMethod(w, [w] { follow(w); }, Qt::QueuedConnection);
            }
        }
        return false;
    }
};
} // namespace

void kxSetBackground(QWidget *widget, const QString &path)
{
    widget->setProperty(kBackgroundProperty, path);
    QPalette pal = widget->palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(kxPicture(path, widget->devicePixelRatioF())));
    widget->setPalette(pal);
}

void kxFollowScreens()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(new ScreenFollower(app));
}
