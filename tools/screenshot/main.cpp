// Renders the console's windows in Chinese and in English to PNG files, for
// the README and for review: kestrix-screenshot OUTDIR
#include "app/console.h"
#include "app/tarnell.h"
#include "dialogs/aux_dialogs.h"
#include "resources/resources.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

namespace {

// A tuned two-way front stage with rear fill, two subwoofers and a centre,
// so that the dialogs have something to show.
void loadExample(kx::Store &s)
{
    kx::ParamImage &img = s.Param_Image;
    const uint8_t roles[kx::kChannels] = {1, 3, 5, 7, 8, 12, 16, 17, 19, 28};
    const uint16_t delays[kx::kChannels] = {152, 148, 0, 0, 40, 0, 60, 0, 25, 0};
    for (int c = 0; c < kx::kChannels; ++c) {
        img.Output_Role(c) = roles[c];
        img.CH_Delay(c) = delays[c];
    }
    const uint8_t sensitivity[7] = {100, 24, 40, 47, 60, 85, 120};
    for (int k = 0; k < 7; ++k)
        img.Input_Sensitivity(k) = sensitivity[k];
    img.Firmware_Version() = 23;
}

int failures = 0;

void save(QWidget *w, const QString &file)
{
    QApplication::processEvents();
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
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    for (const bool english : {false, true}) {
        const QString lang = english ? QStringLiteral("-en.png") : QStringLiteral("-zh.png");
        kx::Console console;
        Tarnell window(console);
        window.pausePolling();
        window.applyLanguage(english);
        window.show();
        save(&window, out + "/main-window" + lang);

        loadExample(console.store);
        window.Update_All_State();

        kx::AuxDialogs &dialogs = window.dialogs();
        dialogs.on_BT_CAR_MAP_clicked();
        save(dialogs.carMap(), out + "/car-map" + lang);
        dialogs.openSensitivity();
        save(dialogs.sensitivity(), out + "/input-sensitivity" + lang);
        dialogs.openAbout();
        save(dialogs.about(), out + "/about" + lang);
    }
    return failures ? 1 : 0;
}
