// kestrix-eq: the automatic EQ and filter lists on scene files, without the
// machine or a display.
#include "measure/eq_command.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return kx::measure::runEqCommand(app.arguments().mid(1), out, err);
}
