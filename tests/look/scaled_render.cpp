// kx-scaled-render: the console's windows and two gestures under the screen
// factor the environment sets, for tst_high_dpi (one process per factor: the
// factor is read when the application object is made). The console's own
// high-density set-up (kxEnableHighDpi) comes first, as in app/main.cpp.
//
//   kx-scaled-render render OUTDIR en|zh   every window and dialog as PNG, and
//                                         OUTDIR/fit.txt: each text that leaves
//                                         its field, then "checked N"
//   kx-scaled-render frames OUTFILE        a band-marker drag and a typed EQ
//                                         frequency made at device pixels, and
//                                         the frames the machine received
#include "app/dialogs.h"
#include "app/tarnell.h"
#include "dialogs/car_map.h"
#include "dialogs/link_form.h"
#include "graph/drag_push_button.h"
#include "graph/graph_view.h"
#include "link/adapter.h"
#include "matrix/matrix.h"
#include "resources/resources.h"
#include "scenes/scenes.h"
#include "scenes/sence_manage.h"
#include "sim/simulated_machine.h"
#include "strip/lr_link.h"
#include "tests/strip/strip_rig.h"
#include "tests/support/scripted_ui.h"
#include "tools/screenshot/shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>
#include <QtTest>
#include <cstdio>

namespace
{

template <class T> T *shown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Texts that do not fit their widget, measured with the widget's own font
// and the room its style gives the text.
struct FitCheck {
    QStringList overflows;
    int checked = 0;

    void window(const QString &name, QWidget *top)
    {
        if (!top)
            return;
        QList<QWidget *> all = top->findChildren<QWidget *>();
        for (QWidget *w : all) {
            // Shown, and within its window (the main window keeps a menu's
            // holder one pixel beyond its right edge).
            if (!w->isVisibleTo(top) || w->width() <= 0 ||
                !top->rect().intersects(QRect(w->mapTo(top, QPoint()), w->size())))
                continue;
            QString text;
            QRect room;
            if (auto *label = qobject_cast<QLabel *>(w)) {
                if (label->wordWrap() || Qt::mightBeRichText(label->text()) || !label->pixmap(Qt::ReturnByValue).isNull())
                    continue;
                text = label->text();
                room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                      -label->margin());
                if (label->indent() > 0)
                    room.adjust(label->indent(), 0, 0, 0);
            } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
                text = edit->text();
                QStyleOptionFrame opt;
                opt.initFrom(edit);
                opt.rect = edit->rect();
                opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit)
                                                 : 0;
                room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
                room = room.marginsRemoved(edit->textMargins());
            } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                if (!button->icon().isNull())
                    continue;
                text = button->text();
                QStyleOptionButton opt;
                opt.initFrom(button);
                opt.rect = button->rect();
                room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
            } else {
                continue;
            }
            text.remove(QLatin1Char('&'));
            if (text.trimmed().isEmpty() || text.contains(QLatin1Char('\n')))
                continue;
            ++checked;
            // The letters' advance across, their ink up and down (a field's
            // line box is often taller than the field; its letters are not),
            // with a pixel of the ink's antialiasing free.
            const QFontMetrics fm(w->font(), w);
            const int width = fm.horizontalAdvance(text);
            const int height = fm.tightBoundingRect(text).height();
            if (width > room.width() || height > room.height() + 1)
                overflows << QStringLiteral("%1 %2 \"%3\": %4 x %5 in %6 x %7")
                                 .arg(name, w->objectName(), text)
                                 .arg(width)
                                 .arg(height)
                                 .arg(room.width())
                                 .arg(room.height());
        }
    }
};

bool save(QWidget *w, const QString &file)
{
    if (!w)
        return false;
    QCoreApplication::processEvents();
    return w->grab().toImage().save(file);
}

int render(const QString &outDir, bool english)
{
    QDir().mkpath(outDir);
    QTemporaryDir dir;
    kx::SimulatedMachine machine;
    if (!machine.start())
        return 3;
    kx::shots::seedMachine(machine);
    kx::Console con;
    kx::test::ScriptedUi answers;
    con.ui = &answers;
    con.languageFile = dir.filePath(QStringLiteral("Kestrix.LG"));
    Tarnell window(con);
    const QString path = machine.slavePath();
    window.setPortLister(
        [path] { return QList<kx::PortCandidate>{{path, QString::fromLatin1(kx::kAdapterDescription), 0, 0, false}}; });
    window.applyLanguage(english);
    window.show();

    FitCheck fit;
    int failures = 0;
    const auto keep = [&](const QString &name, QWidget *w) {
        fit.window(name, w);
        if (!save(w, outDir + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "kx-scaled-render: %s not rendered\n", qPrintable(name));
            ++failures;
        }
    };
    keep(QStringLiteral("main-before"), &window);
    window.on_BT_CONNECT_clicked();
    if (!QTest::qWaitFor([&] { return con.session.Link_State == 2; }, 20000))
        return 4;
    (void)QTest::qWaitFor([&] { return !con.xfer.busy(); }, 5000);
    QTest::qWait(400);
    window.pausePolling();
    keep(QStringLiteral("main"), &window);
    window.on_BT_SOURCE_SET_clicked();
    keep(QStringLiteral("sources"), shown<kx::Matrix>());
    window.dialogs().on_BT_CAR_MAP_clicked();
    keep(QStringLiteral("car-map"), window.dialogs().carMap());
    window.dialogs().openSensitivity();
    keep(QStringLiteral("sensitivity"), window.dialogs().sensitivity());
    window.dialogs().openAbout();
    keep(QStringLiteral("about"), window.dialogs().about());
    window.lrLinks().on_BT_LINK_clicked();
    keep(QStringLiteral("link"), window.dialogs().linkForm());
    window.sceneControl().Sence_Sub1_Fun();
    keep(QStringLiteral("scenes"), window.dialogs().sceneManager());

    QFile report(outDir + QStringLiteral("/fit.txt"));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Text))
        return 5;
    QTextStream out(&report);
    for (const QString &line : fit.overflows)
        out << line << '\n';
    out << "checked " << fit.checked << '\n';
    return failures ? 6 : 0;
}

// A mouse event as the platform delivers it: at a position in device pixels
// of the window, which the toolkit turns into logical ones.
void mouseAt(QWidget *window, QPointF device, QEvent::Type type, Qt::MouseButtons held, Qt::MouseButton button)
{
    static int time = 1000;
    const qreal f = window->devicePixelRatioF();
    const QPointF local = device / f;
    qt_handleMouseEvent(window->windowHandle(), local, window->mapToGlobal(QPoint()) + local, held, button, type,
                        Qt::NoModifier, time += 20);
    QCoreApplication::processEvents();
}

// The device pixel of the logical point `p` of `w`, in its window.
QPointF devicePoint(QWidget *w, QPoint p)
{
    QWidget *top = w->window();
    return QPointF(w->mapTo(top, p)) * top->devicePixelRatioF();
}

int frames(const QString &outFile)
{
    kx::test::StripRig rig;
    if (!rig.synchronised())
        return 3;
    rig.setBand(0, 10, 1000, 120, 30);
    QWidget *top = rig.window.get();
    top->show();
    if (!QTest::qWaitForWindowExposed(top))
        return 4;
    const qreal f = top->devicePixelRatioF();

    // A band marker dragged 60 logical pixels right and 23 up, in 6 moves.
    QWidget *marker = rig.window->graph().bandMarker(10);
    const QPointF grab = devicePoint(marker, marker->rect().center());
    mouseAt(top, grab, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= 6; ++k)
        mouseAt(top, grab + QPointF(60, -23) * f * k / 6, QEvent::MouseMove, Qt::LeftButton, Qt::NoButton);
    mouseAt(top, grab + QPointF(60, -23) * f, QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton);

    // Band 12's frequency field clicked near its right edge, typed and entered.
    QLineEdit *field = rig.tables().Edit_EQ_Freq_Table[12];
    const QPointF inField = devicePoint(field, QPoint(field->width() - 3, field->height() / 2));
    mouseAt(top, inField, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseAt(top, inField, QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton);
    QTest::keyClick(top->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2345"));
    QTest::keyClick(top->windowHandle(), Qt::Key_Return);

    QFile out(outFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return 5;
    for (const QByteArray &frame : rig.frames())
        out.write(frame.toHex() + '\n');
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    kxInitResources();
    kxEnableHighDpi();
    QApplication app(argc, argv);
    kxRegisterFonts();
    kxFollowScreens();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("render"))
        return render(args[2], args[3] == QLatin1String("en"));
    if (args.size() >= 3 && args[1] == QLatin1String("frames"))
        return frames(args[2]);
    std::fprintf(stderr, "usage: kx-scaled-render render OUTDIR en|zh | frames OUTFILE\n");
    return 2;
}
