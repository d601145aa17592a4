// Renders the console's windows in Chinese and in English to PNG files, for
// the README and for review: kestrix-screenshot OUTDIR
#include "app/console.h"
#include "app/tarnell.h"
#include "resources/resources.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    kxInitResources();
    QApplication app(argc, argv);
    kxRegisterFonts();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    int failures = 0;
    for (const bool english : {false, true}) {
        kx::Console console;
        Tarnell window(console);
        window.pausePolling();
        window.applyLanguage(english);
        window.show();
        QApplication::processEvents();
        const QString file = out + (english ? QStringLiteral("/main-window-en.png") : QStringLiteral("/main-window-zh.png"));
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "kestrix-screenshot: cannot write %s\n", qPrintable(file));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(file));
        }
    }
    return failures ? 1 : 0;
}
