// The Option menu of BT_OPTION: noise gate and automatic source switch (both
// mirrored from the store), About, system reset, input sensitivity, firmware
// upgrade and the two language items; then the compare with the machine and
// the link log. Built from the item tables in
// option_menu.cpp; the texts follow the interface language. Items that open
// dialogs or switch the language ask for it by signal; the window connects
// them. Every item is refused while a reset or a transfer owns the link
// (the console's one busy state).
#pragma once

#include "app/console.h"
#include "forms/main_form.h"

#include <QObject>
#include <functional>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;

namespace kx {

class LinkController;

class OptionMenu : public QObject
{
    Q_OBJECT

public:
    static constexpr int kNoiseGateItems = 7;
    static constexpr int kAutoSwitchItems = 2;

    OptionMenu(Console &console, MainForm &form, LinkController &link, QObject *parent = nullptr);
    ~OptionMenu() override;

    QMenu *menu() const { return optionMenu; }
    QMenu *noiseGateMenu() const { return gateMenu; }
    QMenu *autoSwitchMenu() const { return autoMenu; }
    // Noise-gate item n (0 "关闭", 1..6 the levels) and auto-switch item n (0 off, 1 on).
    QAction *noiseGateItem(int n) const { return gateItems[size_t(n)]; }
    QAction *autoSwitchItem(int n) const { return autoItems[size_t(n)]; }
    // The plain items in menu order: About, reset, sensitivity, firmware, 中文, English.
    QAction *item(int n) const { return plainItems[size_t(n)]; }

    // "Compare with machine" and "Link log", after the automatic switch.
    QAction *compareItem() const { return compareItem_; }
    QAction *linkLogItem() const { return linkLogItem_; }

    // Puts the undo and redo items (owned by the edit history) at the menu's
    // end, after a separator.
    void addHistoryItems(QAction *undo, QAction *redo);

    // A reset or a transfer owns the link: the items show the refusal and
    // do nothing.
    bool busy() const;
    // Item texts in the current language.
    void retranslate();
    // Check marks from the store: the noise-gate level (0..6, other values
    // check none) and the automatic switch.
    void showStoredMarks();

public slots:
    // Noise-gate item n (0..6): level n, gate on for n > 0.
    void Option_NoiseGate_Fun(int n);
    // Automatic digital source switch off (0) or on (1).
    void OPTION_AUTO_Fun(int value);
    void Option_Sub2_Fun();
    void Option_Sub3_Fun();
    void Option_Sub4_Fun();
    void Option_Sub5_Fun();
    void Option_Sub6_Fun();
    void Option_Sub7_Fun();

signals:
    void aboutWanted();
    void sensitivityWanted();
    void firmwareUpgradeWanted();
    void languageWanted(bool english);
    void compareWanted();
    void linkLogWanted();

private:
    // A submenu of exclusive, checkable items, the first checked.
    QMenu *addChoices(QActionGroup *&group, std::vector<QAction *> &items, int count,
                      const std::function<void(int)> &chosen);

    Console &con;
    MainForm &form;
    LinkController &link;
    QMenu *optionMenu = nullptr;
    QMenu *gateMenu = nullptr;
    QMenu *autoMenu = nullptr;
    QActionGroup *gateGroup = nullptr;
    QActionGroup *autoGroup = nullptr;
    std::vector<QAction *> gateItems, autoItems, plainItems;
    QAction *compareItem_ = nullptr;
    QAction *linkLogItem_ = nullptr;
};

} // namespace kx
