// Everything one console instance keeps: the widget-free core (store, link
// framing, transfers, connection, the store-then-send path), the response
// tables, the interface language and the message-box seam. The process entry
// creates one and hands it to the window, every controller and every dialog,
// so a test starts each time from a clean console.
#pragma once

#include "app/ui_seam.h"
#include "edit/field_rules.h"
#include "graph/response_math.h"
#include "link/console_core.h"

#include <QString>

namespace kx {

struct Console : ConsoleCore {
    // Response tables of the ten channels, read from the live image.
    ResponseMath response{store.Param_Image};

    uint8_t Language_English = 0; // 0 Chinese texts, 1 English texts

    // State of the views that lasts across gestures and ticks; neither on
    // the machine nor in an undo step. The window's poll tick counts down.
    struct ViewFlags {
        uint8_t Freq_Step_Boost = 0;        // ticks in which a frequency step button steps boosted
        uint8_t English_Reapply = 0;        // apply English once more at the first tick
        uint8_t Source_Refresh_Pending = 0; // a source report arrived; the sources dialog shows it
    } views;

    // The language file this console reads at start (and writes when the
    // user picks a language). Empty: none, Chinese. The process entry points
    // it beside the executable; every test points it at a file of its own.
    QString languageFile;
    // Read at start instead when languageFile does not exist (an installed
    // program keeps the user's choice elsewhere); never written.
    QString languageFileFallback;

    // Message boxes and file dialogs go through here.
    UiSeam *ui = &defaultUi;

    // The fields' rules run on every set, and the response tables follow
    // every change of a field they are made from.
    Console()
    {
        installFieldRules(*this);
        QObject::connect(&edits, &EditCore::fieldsChanged,
                         [this](const std::vector<fields::FieldRef> &refs) { followFields(response, refs); });
    }

    // "提示" or "Notice", by the language flag.
    QString noticeTitle() const { return Language_English ? QStringLiteral("Notice") : QStringLiteral("提示"); }
    // Text in the current language.
    QString text(const QString &chinese, const QString &english) const { return Language_English ? english : chinese; }
    // Shows a notice in the current language.
    void notice(const QString &chinese, const QString &english) { ui->information(noticeTitle(), text(chinese, english)); }
    // Yes/No question in the current language; true when the answer is Yes.
    bool ask(const QString &chinese, const QString &english)
    {
        return ui->question(noticeTitle(), text(chinese, english)) == QMessageBox::Yes;
    }
    // Whatever talks to the machine needs it connected and read back: if it
    // is not, shows the notice and returns true; the caller then does nothing.
    bool refuseUnlessLinked()
    {
        if (session.Link_State == 2 && writer.isOpen())
            return false;
        notice(QStringLiteral("请先联机！"), QStringLiteral("Please connect machine！"));
        return true;
    }
    // One transfer at a time: while one runs (xfer.busy()), shows the refusal
    // and returns true; the caller then does nothing.
    bool refuseWhileBusy()
    {
        if (!xfer.busy())
            return false;
        notice(QStringLiteral("正在传输数据，请稍候！"), QStringLiteral("Transfer in progress, please wait!"));
        return true;
    }

private:
    UiSeam defaultUi;
};

} // namespace kx
