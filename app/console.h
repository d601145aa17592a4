// Everything one console instance keeps: the parameter store, the link's
// framing, transfer and connection state, and the interface language. The
// process entry creates one and hands it to the window and every dialog, so a
// test starts each time from a clean console.
#pragma once

#include "app/ui_seam.h"
#include "link/commands.h"
#include "link/frame_codec.h"
#include "link/session.h"
#include "link/transfers.h"
#include "link/wait.h"
#include "model/store.h"

#include <memory>

namespace kx {

struct Console {
    Store store;
    FrameWriter writer;
    RxRing rx;
    Transfers xfer;
    LinkSession session;
    CommandSet cmd{store, writer, xfer};
    Waiter waiter;

    uint8_t Language_English = 0; // 0 Chinese texts, 1 English texts

    // Message boxes and file dialogs go through here.
    UiSeam *ui = &defaultUi;

    Console() = default;
    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;

    void wait_ms(int ms) const { waiter.wait_ms(ms); }
    // "提示" or "Notice", by the language flag.
    QString noticeTitle() const { return Language_English ? QStringLiteral("Notice") : QStringLiteral("提示"); }
    // Shows a notice in the current language.
    void notice(const QString &chinese, const QString &english)
    {
        ui->information(noticeTitle(), Language_English ? english : chinese);
    }

private:
    UiSeam defaultUi;
};

} // namespace kx
