// The left/right link: a sync copies one side's settings to the channel(s)
// playing the mirror-image role, links them, and from then on the editors copy
// EQ and filter edits across (link copies in strip/crossover_path.h and the EQ
// editor). Links live only in the console, never on the machine or in files.
#pragma once

#include "app/console.h"
#include "dialogs/link_form.h"
#include "forms/main_form.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

namespace kx {

// Mirror roles (Output_Role values), searched in this order. Subwoofer (18),
// CEN-FULL (19) and OFF (28) have none.
struct MirrorPair {
    uint8_t left, right;
};
extern const std::array<MirrorPair, 13> kMirrorPairs;

// Link_Mode values: what a link carries from its channel.
enum LinkModeValue : uint8_t { LinkEqAndFilters = 0, LinkEqOnly = 1, LinkFiltersOnly = 2 };

// Copies channel src's settings into channel dst by mode: 0 shelves,
// crossovers, EQ bypass and the 31 bands; 1 EQ bypass and bands; 2 shelves
// and crossovers. Store only.
void Sync_Copy(Store &s, int dst, int src, int mode);

// The sync of channel c with the base side (0 left gives, 1 right gives) and
// the mode chosen: copies, sets both Link_Table entries and the partner's
// Link_Mode, and calls `received` with each channel that received settings,
// right after its copy. c and its role are taken once, at the start, so a
// re-selection made by `received` does not change what follows.
// Returns how many links were made.
int linkSync(Store &s, int c, int base, int mode, const std::function<void(int)> &received);

class LrLink : public QObject
{
    Q_OBJECT

public:
    LrLink(Console &con, MainForm &form, QObject *parent);
    ~LrLink() override;

    LinkForm *dialog() const { return dialog_; }

public slots:
    // Unlinks the selected channel from its lowest partner, or opens the dialog.
    void on_BT_LINK_clicked();
    void BT_Link_Display();
    // A channel received settings by a sync: show it and send what it got.
    void LinkForm_ChangeUpdate(uint8_t TempCH);

signals:
    // The receiving channel is to be shown, as its channel button does.
    void channelSelectWanted(int ch);

private:
    Console &con;
    MainForm &form;
    QPointer<LinkForm> dialog_;
};

} // namespace kx
