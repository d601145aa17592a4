// Process entry of Kestrix Console.
//
// The options are read before any application object exists: printing the
// help or the version and refusing a wrong option open no window, so they run in a terminal without a display (over SSH, in a
// script). Only the window needs one.
#include "app/console.h"
#include "app/language_file.h"
#include "app/tarnell.h"
#include "resources/resources.h"
#ifdef KX_HAVE_SIM
#include "sim/simulated_machine.h"
#endif

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <cstdio>
#include <memory>

namespace {

// The options the toolkit takes itself when it builds its application object
// (QGuiApplication, QApplication): they are removed from argv there, so the
// early reading skips them. Those that take a value, then the switches.
const char *const kToolkitValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                            "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                            "display", "geometry", "style", "stylesheet", "name", "title"};
const char *const kToolkitSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// argv without the toolkit's options (and their values), as QStrings.
QStringList withoutToolkitOptions(int argc, char *argv[], bool *platformGiven)
{
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (i > 0 && a.startsWith(QLatin1Char('-')) && a != QLatin1String("-") && a != QLatin1String("--")) {
            QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
            const bool inlineValue = name.contains(QLatin1Char('='));
            name = name.section(QLatin1Char('='), 0, 0);
            bool takesValue = false, known = false;
            for (const char *o : kToolkitValueOptions)
                if (name == QLatin1String(o))
                    known = takesValue = true;
            for (const char *o : kToolkitSwitches)
                if (name == QLatin1String(o))
                    known = true;
            if (known) {
                if (name == QLatin1String("platform"))
                    *platformGiven = true;
                if (takesValue && !inlineValue)
                    ++i; // its value
                continue;
            }
        }
        args << a;
    }
    return args;
}

struct Options {
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Use PATH as the machine's adapter (a serial device or a pseudo-terminal)."),
                            QStringLiteral("PATH")};
    QCommandLineOption simulate{QStringLiteral("simulate"),
                                QStringLiteral("Start a simulated machine and connect to it instead of hardware.")};

    void addTo(QCommandLineParser &p, bool withSimulator) const
    {
        p.setApplicationDescription(QStringLiteral("Tunes a Kestrix ten-output car-audio processor over USB serial."));
        p.addHelpOption();
        p.addVersionOption();
        p.addOption(port);
        if (withSimulator)
            p.addOption(simulate);
    }
};

int runWindow(int argc, char *argv[], const Options &o, bool withSimulator)
{
    QApplication app(argc, argv);
    // Installed, the window belongs to the desktop entry of that name (the
    // Wayland app id; docks group and label it by the entry) and shows the
    // entry's icon from the hicolor theme. From the build tree neither exists.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.corvane.KestrixConsole"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.corvane.KestrixConsole")));
    kxRegisterFonts();

    QCommandLineParser options;
    o.addTo(options, withSimulator);
    options.process(app);

    QString forcedPort = options.value(o.port);
#ifdef KX_HAVE_SIM
    std::unique_ptr<kx::SimulatedMachine> machine;
    if (options.isSet(o.simulate)) {
        machine = std::make_unique<kx::SimulatedMachine>();
        if (!machine->start()) {
            std::fprintf(stderr, "kestrix-console: cannot start the simulated machine: %s\n",
                         qPrintable(machine->errorString()));
            return 1;
        }
        forcedPort = machine->slavePath();
    }
#endif

    kx::Console console;
    const QString executableDir = QCoreApplication::applicationDirPath();
    const kx::LanguageFiles language =
        kx::chooseLanguageFiles(executableDir, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                                QFileInfo(executableDir).isWritable());
    console.languageFile = language.file;
    console.languageFileFallback = language.fallback;
    Tarnell window(console);
    if (!forcedPort.isEmpty())
        window.setPortLister([forcedPort] { return kx::systemPorts(forcedPort); });
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Before the application object: the platform reads ":/qt/etc/qt.conf"
    // while it is being constructed.
    kxInitResources();
    QCoreApplication::setApplicationName(QStringLiteral("Kestrix Console"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRIX_VERSION));
#ifdef KX_HAVE_SIM
    const bool withSimulator = true;
#else
    const bool withSimulator = false;
#endif

    // Read the options once without an application object to learn whether
    // a window is wanted at all.
    Options o;
    bool platformGiven = false; // the toolkit reads it itself
    const QStringList args = withoutToolkitOptions(argc, argv, &platformGiven);
    QCommandLineParser early;
    o.addTo(early, withSimulator);
    if (!early.parse(args) || early.isSet(QStringLiteral("help")) || early.isSet(QStringLiteral("help-all")) ||
        early.isSet(QStringLiteral("version"))) {
        // Help, version or a refusal: printed by the parser, which exits.
        QCoreApplication app(argc, argv);
        QCommandLineParser options;
        o.addTo(options, withSimulator);
        options.process(args);
        return 0;
    }
    return runWindow(argc, argv, o, withSimulator);
}
