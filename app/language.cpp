#include "app/language.h"
#include "resources/resources.h"

#include "app/language_file.h"
#include "app/option_menu.h"
#include "forms/form_styles.h"
#include "forms/look_book.h"
#include "forms/main_looks.h"
#include "matrix/source_buttons.h"

#include <QFileInfo>

namespace kx {

Language::Language(Console &console, MainForm &mainForm, SourceButtons &sourceButtons, OptionMenu &optionMenu,
                   QObject *parent)
    : QObject(parent), con(console), form(mainForm), sources(sourceButtons), options(optionMenu)
{
}

QString Language::picture(const char *base) const { return form::picture(base, con.Language_English); }

void Language::applyAtStart()
{
    QString path = con.languageFile;
    if (!path.isEmpty() && !QFileInfo::exists(path))
        path = con.languageFileFallback;
    const bool english = !path.isEmpty() && languageFileSelectsEnglish(path);
    apply(english);
    con.views.English_Reapply = english ? 1 : 0;
}

bool Language::choose(bool english)
{
    con.Language_English = english ? 1 : 0;
    const bool written = writeLanguageFile(con.languageFile, english);
    apply(english);
    return written;
}

void Language::apply(bool english)
{
    con.Language_English = english ? 1 : 0;
    QWidget &window = form.window;
    Ui::Tarnell &ui = form.ui;

    // Window background. The form's one-rule sheet paints over the palette,
    // so it follows the language too; polished now, since polishing for a
    // sheet resets the palette, also when it happens later at the first show.
    const QString bg = picture("MainBackGround");
    form::setSheet(&window, form::mainWindowSheet(english));
    window.ensurePolished();
    kxSetBackground(&window, QLatin1String(form::kImagePrefix) + bg);

    // Fonts of the channel names (the crossover editor sets its own).
    const QString yaHei = QStringLiteral("微软雅黑");
    for (QPushButton *b : {ui.BT_CH_NAME_1, ui.BT_CH_NAME_2, ui.BT_CH_NAME_3, ui.BT_CH_NAME_4, ui.BT_CH_NAME_5,
                           ui.BT_CH_NAME_6, ui.BT_CH_NAME_7, ui.BT_CH_NAME_8, ui.BT_CH_NAME_9, ui.BT_CH_NAME_10}) {
        QFont f = b->font();
        f.setFamily(yaHei);
        f.setPointSize(10);
        b->setFont(f);
    }

    options.retranslate();

    // Image buttons with lettering: normal, hover and pressed pictures. The
    // connect button follows the link state (a registered step).
    struct ImageButton {
        QPushButton *button;
        const char *normal, *hover, *pressed;
    };
    const ImageButton buttons[] = {
        {english ? nullptr : ui.BT_CH1, "CH1Nor", "CH1Enter", "CH1On"},
        {ui.BT_SENCE, "MenuSceneNor", "MenuSceneOn", "MenuSceneNor"},
        {ui.BT_OPTION, "MenuOptiNor", "MenuOptiOn", "MenuOptiNor"},
        {ui.BT_CAR_MAP, "AllocMapNor", "AllocMapEnter", "AllocMapOn"},
        {ui.BT_SOURCE_SET, "SourceSetNor", "SourceSetEnter", "SourceSetOn"},
        {ui.BT_PEQ, "PeqNor", "PeqEnter", "PeqOn"},
        {ui.BT_GEQ, "EqGrapNor", "EqGrapEnter", "EqGrapOn"},
    };
    sources.giveNormalLook(true);
    for (const ImageButton &b : buttons) {
        if (!b.button)
            continue;
        // The channel-1 pictures carry no lettering: no English variant.
        const bool lettered = b.button != ui.BT_CH1;
        const auto pic = [&](const char *base) {
            return lettered ? picture(base) : QLatin1String(base) + QStringLiteral(".png");
        };
        QString sheet = form::imageButtonSheet(b.button->objectName(), pic(b.normal), pic(b.hover), pic(b.pressed));
        if (b.button == ui.BT_SENCE || b.button == ui.BT_OPTION)
            sheet += form::menuIndicatorNoneRule();
        form::setSheet(b.button, sheet);
    }

    // The EQ reset button; bypass, the EQ mode icons and group display are
    // their controllers' steps.
    form::setSheet(ui.BT_EQ_RESET, form::imageButtonSheet(QStringLiteral("BT_EQ_RESET"), picture("EqResetNor"),
                                                         picture("EqResetEnter"), picture("EqResetOn")));

    // Source buttons; a source the console cannot show is reported instead.
    const int source = con.store.Param_Image.Source();
    if (source > 4)
        con.notice(QStringLiteral("输入源异常=") + QString::number(source),
                   QStringLiteral("Source error=") + QString::number(source));
    else
        sources.Display_Source();

    for (const auto &step : steps)
        step();
}

} // namespace kx
