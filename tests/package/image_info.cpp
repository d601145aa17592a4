// kx-image-info FILE...: decodes each image with Qt's readers and prints
// "WIDTHxHEIGHT" per file, one a line; exits 1 at the first file that does not
// decode. The package check uses it to load the installed icons.
#include <QGuiApplication>
#include <QImageReader>
#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: kx-image-info FILE...\n");
        return 2;
    }
    for (const QString &file : files) {
        QImageReader reader(file);
        const QImage image = reader.read();
        if (image.isNull()) {
            std::fprintf(stderr, "kx-image-info: %s: %s\n", qPrintable(file), qPrintable(reader.errorString()));
            return 1;
        }
        std::printf("%dx%d\n", image.width(), image.height());
    }
    return 0;
}
