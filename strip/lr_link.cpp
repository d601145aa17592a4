#include "strip/lr_link.h"

#include "dialogs/link_form.h"
#include "forms/form_styles.h"
#include "forms/look_book.h"
#include "strip/crossover_path.h"

#include <QPushButton>

namespace kx {

const std::array<MirrorPair, 13> kMirrorPairs = {{{0, 4},
                                                  {1, 5},
                                                  {2, 6},
                                                  {3, 7},
                                                  {8, 12},
                                                  {9, 13},
                                                  {10, 14},
                                                  {11, 15},
                                                  {16, 17},
                                                  {20, 24},
                                                  {21, 25},
                                                  {22, 26},
                                                  {23, 27}}};

void Sync_Copy(Store &s, int dst, int src, int mode)
{
    if (dst < 0 || dst >= kChannels || src < 0 || src >= kChannels || dst == src)
        return;
    ParamImage &img = s.Param_Image;
    if (mode == LinkEqAndFilters || mode == LinkFiltersOnly)
        for (FilterSide side : {FilterSide::High, FilterSide::Low}) {
            copyShelf(img, side, dst, src);
            copyCrossover(img, side, dst, src);
        }
    if (mode == LinkEqAndFilters || mode == LinkEqOnly) {
        img.EQ_Enable(dst) = img.EQ_Enable(src);
        for (int b = 0; b < kBands; ++b) {
            img.EQ_Freq(dst, b) = img.EQ_Freq(src, b);
            img.EQ_Gain(dst, b) = img.EQ_Gain(src, b);
            img.EQ_Q(dst, b) = img.EQ_Q(src, b);
        }
    }
}

int linkSync(Store &s, int c, int base, int mode, const std::function<void(int)> &received)
{
    if (c < 0 || c >= kChannels)
        return 0;
    const uint8_t role = s.Param_Image.Output_Role(c);
    const auto link = [&](int a, int b) {
        s.Link_Table[a][b] = 1;
        s.Link_Table[b][a] = 1;
    };
    // c on the giving side: every channel of the mirror role receives c's
    // settings. Only when that links nothing, c on the taking side: c
    // receives the settings of its mirror channel(s).
    int links = 0;
    for (const bool cGives : {true, false}) {
        for (const MirrorPair &p : kMirrorPairs) {
            const uint8_t giving = base == 0 ? p.left : p.right;
            const uint8_t taking = base == 0 ? p.right : p.left;
            if (role != (cGives ? giving : taking))
                continue;
            for (int i = 0; i < kChannels; ++i) {
                if (i == c || s.Param_Image.Output_Role(i) != (cGives ? taking : giving))
                    continue;
                const int dst = cGives ? i : c;
                Sync_Copy(s, dst, cGives ? c : i, mode);
                s.Link_Mode[i] = uint8_t(mode);
                link(c, i);
                ++links;
                received(dst);
            }
        }
        if (links)
            break;
    }
    return links;
}

LrLink::LrLink(Console &console, MainForm &mainForm, QObject *parent) : QObject(parent), con(console), form(mainForm)
{
    connect(form.ui.BT_LINK, &QPushButton::clicked, this, &LrLink::on_BT_LINK_clicked);
}

LrLink::~LrLink() { delete dialog_.data(); }

void LrLink::on_BT_LINK_clicked()
{
    Store &s = con.store;
    const int c = s.Current_Channel;
    for (int j = 0; j < kChannels; ++j) {
        if (s.Link_Table[c][j] || s.Link_Table[j][c]) {
            // One click removes one link, the lowest partner's.
            s.Link_Table[c][j] = 0;
            s.Link_Table[j][c] = 0;
            s.Link_Applied = 0;
            s.Link_Base = 0xFF;
            BT_Link_Display();
            return;
        }
    }
    delete dialog_.data();
    dialog_ = new LinkForm(con);
    connect(dialog_, &LinkForm::LinkForm_ChangeEvent, this, &LrLink::LinkForm_ChangeUpdate);
    dialog_->show();
}

void LrLink::BT_Link_Display()
{
    const Store &s = con.store;
    bool linked = false;
    for (int j = 0; j < kChannels; ++j)
        linked = linked || s.Link_Table[s.Current_Channel][j] != 0;
    const bool english = con.Language_English != 0;
    form::setSheet(form.ui.BT_LINK, form::imageButtonSheet(
        QStringLiteral("BT_LINK"), form::picture(linked ? "UniAdjLROn" : "UniAdjLRNor", english),
        form::picture("UniAdjLREnter", english), form::picture("UniAdjLROn", english)));
}

void LrLink::LinkForm_ChangeUpdate(uint8_t TempCH)
{
    BT_Link_Display();
    Store &s = con.store;
    if (!s.Link_Applied) {
        s.Link_Base = 0xFF;
        return;
    }
    if (TempCH >= kChannels)
        return;
    const int ch = TempCH;
    emit channelSelectWanted(ch);
    if (con.session.Link_State != 2)
        return;
    for (int b = 0; b < kBands; ++b)
        con.send([&](CommandSet &c) { c.CMD_EQ_BAND(ch, b); });
    s.Current_Band = 0;
    con.send([&](CommandSet &c) {
        c.CMD_HPF(ch);
        c.CMD_LPF(ch);
    });
    // The copied bypass flag and shelves too, so the machine ends equal to the store.
    const int mode = s.Link_Mode[ch];
    if (mode == LinkEqAndFilters || mode == LinkEqOnly)
        con.send([&](CommandSet &c) { c.CMD_EQ_BYPASS(ch); });
    if (mode == LinkEqAndFilters || mode == LinkFiltersOnly)
        con.send(
            [&](CommandSet &c) {
                c.CMD_HIGH_SHELF(ch);
                c.CMD_LOW_SHELF(ch);
            },
            SendWhen::PortOpen);
}

} // namespace kx
