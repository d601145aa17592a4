/*
 * Fills a LookBook with every sheet the main window's widgets may be given at run time, so that
 * setSheet can switch them by property alone. Each helper walks one family of widgets by object
 * name and calls add once per state and, where pictures carry lettering, once per language. The
 * sheets are built with the same form_styles helpers the controllers use, because find matches
 * sheet text exactly. add ignores repeats and returns -1 for a sheet it cannot carry; nothing here
 * checks those results.
 */
#include "forms/main_looks.h"

#include "forms/form_styles.h"

namespace kx::form
{

namespace
{

// numbered("BT_CH", 3) gives "BT_CH3".
QString numbered(const char *stem, int n) { return QLatin1String(stem) + QString::number(n); }

// A bare declaration with no selector; add wraps it as "#name[kxLook=\"n\"]{...}".
QString borderImageDeclaration(const QString &file)
{
    return QStringLiteral("border-image: url(") + QLatin1String(kImagePrefix) + file + QStringLiteral(");");
}

// Three-state image button in the interface language.
QString lettered(const QString &name, const char *normal, const char *hover, const char *pressed, bool english)
{
    // Each of the three states goes through picture with the language flag, so one call yields the
    // sheet for one language.
    return imageButtonSheet(name, picture(normal, english), picture(hover, english), picture(pressed, english));
}

void addChannelLooks(LookBook &book)
{
    // Channels 1 to 10; each pass adds the header, phase, mute, solo and four sync buttons of one
    // channel.
    for (int n = 1; n <= 10; ++n) {
        const QString name = numbered("BT_CH", n);
        const QString stem = numbered("CH", n);
        // The normal picture is Nor or On, with hover Enter and pressed On: for n = 3,
        // "CH3Nor.png" and "CH3On.png".
        for (const char *normal : {"Nor", "On"})
            book.add(name, imageButtonSheet(name, stem + QLatin1String(normal) + QStringLiteral(".png"),
                                            stem + QStringLiteral("Enter.png"), stem + QStringLiteral("On.png")));
        const QString phase = numbered("BT_Phase_", n);
        // Two languages times two normal pictures give four looks per phase button.
        for (const bool english : {false, true})
            for (const char *normal : {"CHPhaseNonInv", "CHPhaseInv"})
                book.add(phase, lettered(phase, normal, "CHPhaseNonInvEnter", "CHPhaseInv", english));
        const QString mute = numbered("BT_Mute_", n);
        for (const char *normal : {"CHMuteNor.png", "CHMuteOn.png"})
            book.add(mute, imageButtonSheet(mute, QLatin1String(normal), QStringLiteral("CHMuteEnter.png"),
                                            QStringLiteral("CHMuteOn.png")));
        const QString solo = numbered("BT_SOLO_", n);
        for (const char *file : {"S_Nor.png", "S_On.png"})
            book.add(solo, borderImageDeclaration(QLatin1String(file)));
        static const char *const lit[] = {"R1.png", "G2.png", "O3.png", "P4.png"};
        for (int k = 1; k <= 4; ++k) {
            // The channel is padded to two digits and then followed by k: n = 3, k = 2 gives
            // "BT_Sync_A032".
            const QString sync = QStringLiteral("BT_Sync_A%1%2").arg(n, 2, 10, QLatin1Char('0')).arg(k);
            book.add(sync, borderImageDeclaration(numbered("W", k) + QStringLiteral(".png")));
            // Each sync button has an unlit look, W1 to W4, and a lit look taken from lit by k -
            // 1.
            book.add(sync, borderImageDeclaration(QLatin1String(lit[k - 1])));
        }
    }
    // The main mute uses the same three pictures as the channel mutes.
    for (const char *normal : {"CHMuteNor.png", "CHMuteOn.png"})
        book.add(QStringLiteral("BT_MainMute"),
                 imageButtonSheet(QStringLiteral("BT_MainMute"), QLatin1String(normal),
                                  QStringLiteral("CHMuteEnter.png"), QStringLiteral("CHMuteOn.png")));
}

void addEqLooks(LookBook &book)
{
    // 31 bands times 2 fields times 2 text colours (white and grey) give 124 looks.
    for (int b = 1; b <= 31; ++b)
        for (const char *stem : {"Edit_EQ_Freq_", "Edit_EQ_Q_"})
            for (const char *colour : {"rgb(255, 255, 255)", "rgb(128, 128, 128)"})
                book.add(numbered(stem, b), transparentFieldSheet(numbered(stem, b), QLatin1String(colour)));
    for (int b = 1; b <= 31; ++b)
        book.add(numbered("BT_Mark_", b), bandMarkerSheet());
    // These rules select by type only, with no id; qualify appends the look tag after
    // "DragPushButton", and because each look number is unique, a rule reaches only the widget
    // given that look.
    const auto crossover = [](const char *image) {
        return QStringLiteral("DragPushButton{border-image: url(:/PNG/%1);background-color: transparent;}")
            .arg(QLatin1String(image));
    };
    book.add(QStringLiteral("BT_Mark_HPF"), crossover("H_Nor.png"));
    book.add(QStringLiteral("BT_Mark_HPF"), crossover("H_On.png"));
    // This look adds a pressed rule that names the marker by id; both rules are tagged with the
    // same number.
    book.add(QStringLiteral("BT_Mark_LPF"),
             crossover("L_Nor.png") +
                 QStringLiteral(" DragPushButton#BT_Mark_LPF:pressed{border-image: url(:/PNG/L_On.png);}"));
    // Differs in text from the sheet above, so it is a separate look with its own number.
    book.add(QStringLiteral("BT_Mark_LPF"), crossover("L_Nor.png"));
    book.add(QStringLiteral("BT_Mark_LPF"), crossover("L_On.png"));
}

void addLetteredLooks(LookBook &book)
{
    struct Button {
        const char *name, *normal, *hover, *pressed;
        bool menu;
    };
    static const Button kButtons[] = {
        {"BT_SENCE", "MenuSceneNor", "MenuSceneOn", "MenuSceneNor", true},
        {"BT_OPTION", "MenuOptiNor", "MenuOptiOn", "MenuOptiNor", true},
        {"BT_CAR_MAP", "AllocMapNor", "AllocMapEnter", "AllocMapOn", false},
        {"BT_SOURCE_SET", "SourceSetNor", "SourceSetEnter", "SourceSetOn", false},
        {"BT_PEQ", "PeqNor", "PeqEnter", "PeqOn", false},
        {"BT_GEQ", "EqGrapNor", "EqGrapEnter", "EqGrapOn", false},
        {"BT_EQ_RESET", "EqResetNor", "EqResetEnter", "EqResetOn", false},
        {"BT_INPUT_HI", "HlNor", "HlEnter", "HlOn", false},
        {"BT_INPUT_LOW", "AUXNor", "AUXEnter", "AUXOn", false},
        {"BT_INPUT_BT", "BtNor", "BtEnter", "BtOn", false},
        {"BT_INPUT_OPT", "OptiNor", "OptiEnter", "OptiOn", false},
        {"BT_INPUT_COAX", "CoaxNor", "CoaxEnter", "CoaxOn", false},
    };
    // Two looks each (off and on) in both languages.
    struct Toggle {
        // Off and on normal pictures that share one hover and one pressed picture.
        const char *name, *off, *on, *hover, *pressed;
    };
    static const Toggle kToggles[] = {
        {"BT_EQ_BYPASS", "EqBypassNor", "EqBypassOn", "EqBypassEnter", "EqBypassOn"},
        {"BT_LINK", "UniAdjLRNor", "UniAdjLROn", "UniAdjLREnter", "UniAdjLROn"},
        {"BT_DISPLAY", "AuxDispNor", "AuxDispOn", "AuxDispEnter", "AuxDispOn"},
    };
    for (const bool english : {false, true}) {
        for (const Button &b : kButtons) {
            const QString name = QLatin1String(b.name);
            // Menu buttons also carry menuIndicatorNoneRule, and that combined text is the look.
            book.add(name, lettered(name, b.normal, b.hover, b.pressed, english) +
                               (b.menu ? menuIndicatorNoneRule() : QString()));
        }
        for (const Toggle &t : kToggles) {
            const QString name = QLatin1String(t.name);
            book.add(name, lettered(name, t.off, t.hover, t.pressed, english));
            book.add(name, lettered(name, t.on, t.hover, t.pressed, english));
        }
        const QString connect = QStringLiteral("BT_CONNECT");
        // BT_CONNECT has three looks per language: a three-state button whose normal picture is
        // "Disconnect", and two single-picture sheets.
        book.add(connect, lettered(connect, "Disconnect", "ConnectNor", "ConnectOn", english));
        book.add(connect, plainImageSheet(connect, picture("Disconnect", english), true));
        book.add(connect, plainImageSheet(connect, picture("ConnectOn", english), true));
    }
}

} // namespace

QString mainWindowSheet(bool english)
{
    return QStringLiteral("#Tarnell{background-image: url(") + QLatin1String(kImagePrefix) +
           picture("MainBackGround", english) + QStringLiteral(");}");
}

void addRunTimeLooks(LookBook &book)
{
    // The window's own looks in both languages; carryBook looks up the window's current one by its
    // object name "Tarnell".
    book.add(QStringLiteral("Tarnell"), mainWindowSheet(false));
    book.add(QStringLiteral("Tarnell"), mainWindowSheet(true));
    addChannelLooks(book);
    addEqLooks(book);
    addLetteredLooks(book);
}

} // namespace kx::form
