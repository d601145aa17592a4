// Renders the console's windows in Chinese and in English to PNG files, for
// the README and for review: kestrix-screenshot OUTDIR. The main window is
// rendered twice: as it starts, and after a read-back of a simulated machine
// that holds a tuned channel (tools/screenshot/shots.h).
#include "app/console.h"
#include "app/tarnell.h"
#include "app/dialogs.h"
#include "matrix/matrix.h"
#include "scenes/sence_manage.h"
#include "resources/resources.h"
#include "tools/screenshot/shots.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

namespace {

// Each picture that could not be written adds one, so main exits with 1 if any is missing.
int failures = 0;

// A null image, as mainWindowAfterReadBack returns when the read-back did not end, counts as a
// failure and its error text is printed with the file name.
void save(const QImage &image, const QString &file, const QString &error = QString())
{
    if (image.isNull() || !image.save(file)) {
        std::fprintf(stderr, "kestrix-screenshot: cannot write %s %s\n", qPrintable(file), qPrintable(error));
        ++failures;
    } else {
        std::printf("%s\n", qPrintable(file));
    }
}

void save(QWidget *w, const QString &file)
{
    // Pending layout and paint events run first so the grab shows the widget laid out.
    QApplication::processEvents();
    // A null widget, as when no sources dialog was found, counts as a failure instead of being
    // grabbed.
    if (!w || !w->grab().save(file)) {
        std::fprintf(stderr, "kestrix-screenshot: cannot write %s\n", qPrintable(file));
        ++failures;
    } else {
        std::printf("%s\n", qPrintable(file));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    kxInitResources();
    QApplication app(argc, argv);
    kxRegisterFonts();
    // Without an argument the pictures go to the current directory; mkpath creates any missing
    // directories.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    // Chinese first, then English; each pass adds -zh.png or -en.png to its file names.
    for (const bool english : {false, true}) {
        const QString lang = english ? QStringLiteral("-en.png") : QStringLiteral("-zh.png");
        save(kx::shots::mainWindow(english), out + "/main-window" + lang);
        QString error;
        const QImage readBack = kx::shots::mainWindowAfterReadBack(english, &error);
        save(readBack, out + "/main-window-readback" + lang, error);

        kx::Console console;
        Tarnell window(console);
        window.pausePolling();
        window.applyLanguage(english);
        window.show();
        // The example is loaded after show, and Update_All_State then refreshes the widgets from
        // the store, so the dialogs show the tuned channels.
        kx::shots::loadExample(console.store);
        window.Update_All_State();

        kx::Dialogs &dialogs = window.dialogs();
        dialogs.on_BT_CAR_MAP_clicked();
        save(dialogs.carMap(), out + "/car-map" + lang);
        dialogs.openSensitivity();
        save(dialogs.sensitivity(), out + "/input-sensitivity" + lang);
        dialogs.openAbout();
        save(dialogs.about(), out + "/about" + lang);

        window.on_BT_SOURCE_SET_clicked();
        // The sources dialog is found among the top-level widgets after the button opens it; the
        // last kx::Matrix found is the one saved.
        kx::Matrix *sourcesDialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<kx::Matrix *>(w))
                sourcesDialog = m;
        save(sourcesDialog, out + "/sources" + lang);
        SenceManage scenes(console);
        scenes.show();
        save(&scenes, out + "/scene-manager" + lang);
    }
    // Non-zero when any file failed.
    return failures ? 1 : 0;
}
