#include "app/option_menu.h"

#include "forms/form_styles.h"
#include "link/field_changes.h"
#include "link/link_controller.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace kx {

namespace {

struct Text {
    const char *chinese, *english;
};

// Noise gate: item n sets level n, on for n > 0.
const Text kNoiseGate[OptionMenu::kNoiseGateItems] = {
    {"关闭", "OFF"}, {"1级", "L-1"}, {"2级", "L-2"}, {"3级", "L-3"}, {"4级", "L-4"}, {"5级", "L-5"}, {"6级", "L-6"},
};
// Automatic switch: value n; the texts stay Chinese in English too.
const Text kAutoSwitch[OptionMenu::kAutoSwitchItems] = {{"关闭", "关闭"}, {"打开", "打开"}};

struct PlainItem {
    Text text;
    void (OptionMenu::*run)();
};
// Between the two submenus, in menu order.
const PlainItem kPlainItems[] = {
    {{"关于本机", "About"}, &OptionMenu::Option_Sub2_Fun},
    {{"系统复位", "System reset"}, &OptionMenu::Option_Sub3_Fun},
    {{"输入灵敏度", "Input sensitivity"}, &OptionMenu::Option_Sub4_Fun},
    {{"机器固件升级", "Machine firmware upgrade"}, &OptionMenu::Option_Sub5_Fun},
    {{"中文", "中文"}, &OptionMenu::Option_Sub6_Fun},
    {{"English", "English"}, &OptionMenu::Option_Sub7_Fun},
};
const Text kGateMenu = {"噪声门", "Noise gate"};
const Text kAutoMenu = {"数字音源自动切换", "Auto Switch"};

QString textOf(const Text &t, bool english) { return QString::fromUtf8(english ? t.english : t.chinese); }

} // namespace

OptionMenu::OptionMenu(Console &console, MainForm &mainForm, LinkController &linkController, QObject *parent)
    : QObject(parent), con(console), form(mainForm), link(linkController)
{
    optionMenu = new QMenu(&form.window);
    optionMenu->setStyleSheet(form::dropDownMenuSheet());

    gateMenu = addChoices(gateGroup, gateItems, kNoiseGateItems, [this](int n) { Option_NoiseGate_Fun(n); });
    for (const PlainItem &p : kPlainItems) {
        QAction *a = optionMenu->addAction(QString());
        const auto run = p.run;
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
        plainItems.push_back(a);
    }
    autoMenu = addChoices(autoGroup, autoItems, kAutoSwitchItems, [this](int n) { OPTION_AUTO_Fun(n); });
    optionMenu->addSeparator();
    compareItem_ = optionMenu->addAction(QString());
    connect(compareItem_, &QAction::triggered, this, &OptionMenu::compareWanted);
    linkLogItem_ = optionMenu->addAction(QString());
    connect(linkLogItem_, &QAction::triggered, this, &OptionMenu::linkLogWanted);

    retranslate();
    form.ui.BT_OPTION->setMenu(optionMenu);
}

OptionMenu::~OptionMenu() = default;

QMenu *OptionMenu::addChoices(QActionGroup *&group, std::vector<QAction *> &items, int count,
                              const std::function<void(int)> &chosen)
{
    QMenu *sub = optionMenu->addMenu(QString());
    group = new QActionGroup(this);
    group->setExclusive(true);
    for (int n = 0; n < count; ++n) {
        QAction *a = sub->addAction(QString());
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [chosen, n] { chosen(n); });
        items.push_back(a);
    }
    items.front()->setChecked(true);
    return sub;
}

void OptionMenu::addHistoryItems(QAction *undo, QAction *redo)
{
    optionMenu->addSeparator();
    optionMenu->addAction(undo);
    optionMenu->addAction(redo);
}

bool OptionMenu::busy() const { return con.xfer.busy(); }

void OptionMenu::retranslate()
{
    const bool en = con.Language_English != 0;
    gateMenu->setTitle(textOf(kGateMenu, en));
    autoMenu->setTitle(textOf(kAutoMenu, en));
    compareItem_->setText(textOf({"与机器比较", "Compare with machine"}, en));
    linkLogItem_->setText(textOf({"通讯记录", "Link log"}, en));
    for (int n = 0; n < kNoiseGateItems; ++n)
        gateItems[size_t(n)]->setText(textOf(kNoiseGate[n], en));
    for (int n = 0; n < kAutoSwitchItems; ++n)
        autoItems[size_t(n)]->setText(textOf(kAutoSwitch[n], en));
    for (size_t n = 0; n < plainItems.size(); ++n)
        plainItems[n]->setText(textOf(kPlainItems[n].text, en));
}

void OptionMenu::showStoredMarks()
{
    // An exclusive group always keeps one item checked; a value the menu
    // cannot show checks none.
    // The group remembers its checked item only while exclusive: the item
    // is checked after the group is exclusive again, so that the next
    // choice unchecks it.
    const auto mark = [](QActionGroup *group, const std::vector<QAction *> &items, int value) {
        group->setExclusive(false);
        for (QAction *a : items)
            a->setChecked(false);
        group->setExclusive(true);
        if (value >= 0 && value < int(items.size()))
            items[size_t(value)]->setChecked(true);
    };
    mark(gateGroup, gateItems, con.store.Param_Image.NoiseGate_Level());
    mark(autoGroup, autoItems, con.store.Param_Image.Auto_Source_Switch());
}

void OptionMenu::Option_NoiseGate_Fun(int n)
{
    if (con.refuseWhileBusy()) {
        showStoredMarks();
        return;
    }
    FieldChanges change(con);
    change.set(fields::FieldRef(fields::FieldId::NoiseGate_Level), n);
    change.set(fields::FieldRef(fields::FieldId::NoiseGate_On), n > 0 ? 1 : 0);
}

void OptionMenu::OPTION_AUTO_Fun(int value)
{
    if (con.refuseWhileBusy()) {
        showStoredMarks();
        return;
    }
    FieldChanges change(con);
    change.set(fields::FieldRef(fields::FieldId::Auto_Source_Switch), value);
}

void OptionMenu::Option_Sub2_Fun()
{
    if (!con.refuseWhileBusy())
        emit aboutWanted();
}

void OptionMenu::Option_Sub3_Fun()
{
    if (con.session.Link_State != 2 || con.refuseWhileBusy())
        return;
    // The sequence waits 9.1 s with the event loop running; it holds the
    // busy state, so the items stay refused until its read-back is over.
    if (!con.ask(QStringLiteral("确定要将当前机器复位到出厂模式？"), QStringLiteral("Config reset system？")))
        return;
    // The question's event loop kept the tick running: a transfer may have
    // started (the live read after a scene save), or the link gone.
    if (con.session.Link_State != 2 || con.refuseWhileBusy())
        return;
    link.systemReset();
}

void OptionMenu::Option_Sub4_Fun()
{
    if (!con.refuseWhileBusy())
        emit sensitivityWanted();
}

void OptionMenu::Option_Sub5_Fun()
{
    // The upgrade checks the link and the busy state itself.
    emit firmwareUpgradeWanted();
}

void OptionMenu::Option_Sub6_Fun()
{
    if (!con.refuseWhileBusy())
        emit languageWanted(false);
}

void OptionMenu::Option_Sub7_Fun()
{
    if (!con.refuseWhileBusy())
        emit languageWanted(true);
}

} // namespace kx
