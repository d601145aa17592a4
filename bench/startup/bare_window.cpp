// The yardstick of the start-up benchmarks: a bare Qt widgets program that
// shows one frameless 1260 x 700 window, as the console's main window is.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.resize(1260, 700);
    window.show();
    return app.exec();
}
