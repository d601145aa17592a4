// Process entry of Kestrix Console.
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

int main(int argc, char *argv[])
{
    // Before the application object: the platform reads ":/qt/etc/qt.conf"
    // while it is being constructed.
    kxInitResources();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestrix Console"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRIX_VERSION));
    // Installed, the window belongs to the desktop entry of that name (the
    // Wayland app id; docks group and label it by the entry) and shows the
    // entry's icon from the hicolor theme. From the build tree neither exists.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.corvane.KestrixConsole"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.corvane.KestrixConsole")));
    kxRegisterFonts();

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Tunes a Kestrix ten-output car-audio processor over USB serial."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Use PATH as the machine's adapter (a serial device or a pseudo-terminal)."),
                                  QStringLiteral("PATH"));
    options.addOption(port);
#ifdef KX_HAVE_SIM
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Start a simulated machine and connect to it instead of hardware."));
    options.addOption(simulate);
#endif
    options.process(app);

    QString forcedPort = options.value(port);
#ifdef KX_HAVE_SIM
    std::unique_ptr<kx::SimulatedMachine> machine;
    if (options.isSet(simulate)) {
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
