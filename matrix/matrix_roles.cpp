// Output roles: the ten role menus, the uniqueness rule, the check marks,
// the captions, and what choosing a role stores and sends.
#include "matrix/matrix.h"
#include "link/field_changes.h"

#include "forms/form_styles.h"
#include "edit/role_presets.h"

#include <QAction>
#include <QMenu>

using namespace kx;
using namespace kx::form;

namespace {

// A role that one channel alone may hold: not the single subwoofer, not off,
// and a code the console knows.
bool exclusiveRole(int code) { return code >= 0 && code < kRoleOff && code != kRoleSingleSub; }

} // namespace

void Matrix::buildRoleMenus()
{
    for (int ch = 0; ch < kMatrixOutputs; ++ch) {
        auto *top = new QMenu(this);
        top->setStyleSheet(dropDownMenuSheet());
        for (int g = 0; g < kRoleGroups; ++g) {
            const RoleGroup &group = kRoleMenu[size_t(g)];
            // The submenus are children of the top menu and take its sheet.
            QMenu *sub = top->addMenu(QString::fromUtf8(group.titleCN));
            roleSubmenus[size_t(ch)][size_t(g)] = sub;
            for (int i = 0; i < group.count; ++i) {
                const int role = group.roles[size_t(i)];
                QAction *a = sub->addAction(QString::fromUtf8(roleItemText(role, false)));
                roleActions[size_t(ch)][size_t(role)] = a;
                connect(a, &QAction::triggered, this, [this, ch, role] { Role_Choose_Process(ch, role); });
            }
        }
        QAction *off = top->addAction(QString::fromUtf8(roleItemText(kRoleOff, false)));
        roleActions[size_t(ch)][size_t(kRoleOff)] = off;
        connect(off, &QAction::triggered, this, [this, ch] { Role_Choose_Process(ch, kRoleOff); });
        roleMenus[size_t(ch)] = top;
        ui.BT_CH_NAME[size_t(ch)]->setMenu(top);
    }
}

void Matrix::Menu_LanguageSet()
{
    const bool english = con.Language_English != 0;
    for (int ch = 0; ch < kMatrixOutputs; ++ch) {
        for (int g = 0; g < kRoleGroups; ++g) {
            const RoleGroup &group = kRoleMenu[size_t(g)];
            roleSubmenus[size_t(ch)][size_t(g)]->setTitle(QString::fromUtf8(english ? group.titleEN : group.titleCN));
        }
        for (int role = 0; role < kRoles; ++role)
            roleActions[size_t(ch)][size_t(role)]->setText(QString::fromUtf8(roleItemText(role, english)));
    }
}

void Matrix::Channel_Display()
{
    ParamImage &img = con.store.Param_Image;
    for (int ch = 0; ch < kMatrixOutputs; ++ch) {
        for (int role = 0; role < kRoleOff; ++role)
            roleActions[size_t(ch)][size_t(role)]->setEnabled(true);
        for (int c = 0; c < kMatrixOutputs; ++c) {
            const int held = img.Output_Role(c);
            if (exclusiveRole(held))
                roleActions[size_t(ch)][size_t(held)]->setEnabled(false);
        }
    }
    Update_Channel_Name();
}

void Matrix::Channel_Name_Check()
{
    ParamImage &img = con.store.Param_Image;
    for (int ch = 0; ch < kMatrixOutputs; ++ch) {
        for (int role = 0; role < kRoleOff; ++role) {
            QAction *a = roleActions[size_t(ch)][size_t(role)];
            a->setCheckable(false); // clears the mark
            a->setCheckable(role != kRoleSingleSub);
        }
    }
    for (int c = 0; c < kMatrixOutputs; ++c) {
        const int held = img.Output_Role(c);
        if (!exclusiveRole(held))
            continue;
        for (int ch = 0; ch < kMatrixOutputs; ++ch)
            roleActions[size_t(ch)][size_t(held)]->setChecked(true);
    }
}

void Matrix::Update_Channel_Name()
{
    for (int ch = 0; ch < kMatrixOutputs; ++ch)
        ui.BT_CH_NAME[size_t(ch)]->setText(roleName(con.store.Param_Image.Output_Role(ch), con.Language_English));
}

void Matrix::Role_Choose_Process(int ch, int role)
{
    if (ch < 0 || ch >= kMatrixOutputs || role < 0 || role >= kRoles)
        return;
    using fields::FieldId;
    using fields::FieldRef;
    FieldChanges change(con);

    if (role == kRoleOff) {
        // Off keeps the filters: the main window follows at once.
        con.store.Current_Channel = uint8_t(ch);
        change.set(FieldRef(FieldId::Output_Role, ch), kRoleOff);
        emit Matrix_ChangeEvent(uint8_t(ch));
        Channel_Display();
        Channel_Name_Check();
        return;
    }

    // The action has toggled already: an enabled, unmarked item is marked
    // now. Held roles are disabled and never get here.
    if (role != kRoleSingleSub && !roleActions[size_t(ch)][size_t(role)]->isChecked())
        return;
    con.store.Current_Channel = uint8_t(ch);
    change.set(FieldRef(FieldId::Output_Role, ch), role);
    Channel_Display();
    Channel_Name_Check();

    // The role's crossover preset: set, redrawn and sent high-pass first,
    // after the roles.
    storeRolePreset(con, con.response, ch, role);
    emit Matrix_ChangeEvent(uint8_t(ch));
}
