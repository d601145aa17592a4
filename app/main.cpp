// Process entry of Kestrix Console.
//
// The options are read before any application object exists: printing the
// help or the version, refusing a wrong option and making a tuning sheet open
// no window, so they run in a terminal without a display (over SSH, in a
// script). Only the window needs one.
#include "app/console.h"
#include "app/language_file.h"
#include "app/tarnell.h"
#include "compare/diff_command.h"
#include "resources/resources.h"
#include "sheet/sheet_command.h"
#ifdef KX_HAVE_SIM
#include "sim/simulated_machine.h"
#endif

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <functional>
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
    QCommandLineOption sheet{QStringLiteral("sheet"),
                             QStringLiteral("Make the tuning sheet (PDF) of the scene file IN without a window: a .SCE "
                                            "file, or FILE.ALL:N for scene N (1 to 9) of an all-scenes file. "
                                            "Needs -o."),
                             QStringLiteral("IN")};
    QCommandLineOption diff{QStringLiteral("diff"),
                            QStringLiteral("Compare the scene images A and B field by field without a window and "
                                           "print each field that differs (.SCE files or FILE.ALL:N). Exit status 0 "
                                           "when they agree, 1 when they differ, 2 when one cannot be read.")};
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("Write the tuning sheet to OUT (with --sheet)."), QStringLiteral("OUT")};
    QCommandLineOption lang{QStringLiteral("lang"),
                            QStringLiteral("Language of the tuning sheet: en or zh (default: the interface's "
                                           "language)."),
                            QStringLiteral("en|zh")};
    QCommandLineOption paper{QStringLiteral("paper"),
                             QStringLiteral("Paper of the tuning sheet: a4 (default) or letter."),
                             QStringLiteral("a4|letter")};

    void addTo(QCommandLineParser &p, bool withSimulator) const
    {
        p.setApplicationDescription(QStringLiteral("Tunes a Kestrix ten-output car-audio processor over USB serial."));
        p.addHelpOption();
        p.addVersionOption();
        p.addOption(port);
        if (withSimulator)
            p.addOption(simulate);
        p.addOption(sheet);
        p.addOption(diff);
        p.addOption(output);
        p.addOption(lang);
        p.addOption(paper);
    }
};

// The language the window would start in: the user's choice, as the
// language items keep it.
bool interfaceIsEnglish(const QString &executableDir)
{
    const kx::LanguageFiles files =
        kx::chooseLanguageFiles(executableDir, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                                QFileInfo(executableDir).isWritable());
    const QString path = QFileInfo::exists(files.file) ? files.file : files.fallback;
    return !path.isEmpty() && kx::languageFileSelectsEnglish(path);
}

// Runs `then` from the event loop once `window` has painted itself for the first time.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *window, std::function<void()> then) : then_(std::move(then))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && then_) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, std::move(then_));
            then_ = nullptr;
        }
        return false;
    }

private:
    std::function<void()> then_;
};

int runWindow(int argc, char *argv[], const Options &o, bool withSimulator)
{
    // The console paints with the raster engine only. On X11 the toolkit
    // otherwise loads its OpenGL integration for the first window (GLX, the
    // Mesa driver and with it LLVM: most of a bare window's start), in case a
    // window later shows OpenGL content; none of ours does. The look is the
    // same to the pixel. A value the user sets is kept.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // Drawn at the screen's own factor (a 4K laptop, a desktop at 125 ..
    // 200 %): the window keeps its 1260 x 700 logical layout, twice as many
    // pixels at 2x, fonts and pictures at that resolution. The arguments name
    // the platform and the X display whose DPI is read.
    kxEnableHighDpi(argc, argv);
    QApplication app(argc, argv);
    // Installed, the window belongs to the desktop entry of that name (the
    // Wayland app id; docks group and label it by the entry) and shows the
    // entry's icon from the hicolor theme. From the build tree neither exists.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.corvane.KestrixConsole"));
    kxRegisterFonts();
    kxFollowScreens();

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
    // Looking the icon up in the theme (the icon-engine plugins, the theme's
    // index) costs about a tenth of the start: it waits until the window has
    // painted itself once, then goes to the window and the taskbar.
    AfterFirstPaint iconLater(&window, [] {
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.corvane.KestrixConsole")));
    });
    return app.exec();
}

// The sheet is drawn with the toolkit's fonts and painter, which need a
// platform: the offscreen one, which needs no display.
int runSheet(int argc, char *argv[], const Options &o, bool withSimulator, bool platformGiven)
{
    if (!platformGiven)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    kxRegisterFonts();
    QCommandLineParser options;
    o.addTo(options, withSimulator);
    options.process(app);

    const auto refuse = [](const QString &why) {
        std::fprintf(stderr, "kestrix-console: %s\n", qPrintable(why));
        return kx::kSheetRefused;
    };
    if (options.isSet(o.simulate) || options.isSet(o.port))
        return refuse(QStringLiteral("--sheet works without a machine; leave out --port and --simulate"));
    if (!options.isSet(o.output))
        return refuse(QStringLiteral("--sheet needs -o OUT.pdf"));
    kx::SheetCommand command;
    command.input = options.value(o.sheet);
    command.output = options.value(o.output);
    if (options.isSet(o.lang)) {
        const QString lang = options.value(o.lang);
        if (lang != QLatin1String("en") && lang != QLatin1String("zh"))
            return refuse(QStringLiteral("--lang %1: use en or zh").arg(lang));
        command.english = lang == QLatin1String("en");
    } else {
        command.english = interfaceIsEnglish(QCoreApplication::applicationDirPath());
    }
    if (options.isSet(o.paper)) {
        const QString paper = options.value(o.paper).toLower();
        if (paper != QLatin1String("a4") && paper != QLatin1String("letter"))
            return refuse(QStringLiteral("--paper %1: use a4 or letter").arg(options.value(o.paper)));
        command.letter = paper == QLatin1String("letter");
    }
    QString why;
    const int status = kx::runSheetCommand(command, &why);
    if (status != 0)
        std::fprintf(stderr, "kestrix-console: %s\n", qPrintable(why));
    return status;
}

// Two scene images compared: one line a differing field on standard output.
int runDiff(const QStringList &positional, bool otherOptions)
{
    const auto refuse = [](const QString &why) {
        std::fprintf(stderr, "kestrix-console: %s\n", qPrintable(why));
        return kx::kDiffRefused;
    };
    if (otherOptions)
        return refuse(QStringLiteral("--diff takes no other option"));
    if (positional.size() != 2)
        return refuse(QStringLiteral("--diff needs two scene images: A B (.SCE files or FILE.ALL:N)"));
    QStringList lines;
    QString why;
    const int status = kx::runDiffCommand(positional[0], positional[1], &lines, &why);
    if (status == kx::kDiffRefused)
        return refuse(why);
    for (const QString &line : lines)
        std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    // A full disc or a closed pipe: the lines were not delivered.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return refuse(QStringLiteral("standard output: cannot be written"));
    return status;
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
    bool platformGiven = false;
    const QStringList args = withoutToolkitOptions(argc, argv, &platformGiven);
    QCommandLineParser early;
    o.addTo(early, withSimulator);
    const bool parsed = early.parse(args);
    const bool printOnly = early.isSet(QStringLiteral("help")) || early.isSet(QStringLiteral("help-all")) ||
                           early.isSet(QStringLiteral("version"));
    if (parsed && early.isSet(o.diff) && !printOnly)
        return runDiff(early.positionalArguments(), early.isSet(o.sheet) || early.isSet(o.output) ||
                                                         early.isSet(o.lang) || early.isSet(o.paper) ||
                                                         early.isSet(o.port) ||
                                                         (withSimulator && early.isSet(o.simulate)));
    if (parsed && early.isSet(o.sheet) && !printOnly)
        return runSheet(argc, argv, o, withSimulator, platformGiven);
    if (!parsed || printOnly || early.isSet(o.output) || early.isSet(o.lang) || early.isSet(o.paper)) {
        // Help, version or a refusal: printed by the parser, which exits.
        QCoreApplication app(argc, argv);
        QCommandLineParser options;
        o.addTo(options, withSimulator);
        options.process(args);
        if (!printOnly) {
            std::fprintf(stderr, "kestrix-console: -o, --lang and --paper go with --sheet\n");
            return kx::kSheetRefused;
        }
        return 0;
    }
    return runWindow(argc, argv, o, withSimulator);
}
