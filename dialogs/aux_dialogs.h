// Opens the auxiliary dialogs of the main window (car plan, input
// sensitivity, About, the left/right link), one of each kind at a time:
// opening one again deletes the old one and builds it anew in the current
// language. Open dialogs follow the store after a read-back and the delay
// unit, without sending; the window deletes them when it goes. What a dialog
// changed for the main window leaves as a signal.
#pragma once

#include "app/console.h"
#include "dialogs/about_form.h"
#include "dialogs/car_map.h"
#include "dialogs/gain_form.h"
#include "dialogs/link_form.h"
#include "forms/main_form.h"

#include <QObject>
#include <QPointer>

namespace kx {

class AuxDialogs : public QObject
{
    Q_OBJECT

public:
    AuxDialogs(Console &console, MainForm &form, QObject *parent = nullptr);
    ~AuxDialogs() override;

    // The open dialogs, or nullptr.
    AboutForm *about() const { return aboutDialog; }
    GainForm *sensitivity() const { return gainDialog; }
    CarMap *carMap() const { return carMapDialog; }
    LinkForm *linkForm() const { return linkDialog; }

public slots:
    void openAbout();
    void openSensitivity();
    void on_BT_CAR_MAP_clicked();
    void openLinkForm();
    // The whole image was rewritten (read-back): open dialogs show it.
    void showStored();
    // The main window changed delays or the delay unit, or the sources dialog
    // a role: an open car plan follows, without sending.
    void delaysChanged();

signals:
    // The car plan changed delays or the delay unit.
    void carMapChanged();
    // The link dialog's sync gave channel ch settings.
    void linkReceived(uint8_t ch);

private:
    Console &con;
    MainForm &form;
    QPointer<AboutForm> aboutDialog;
    QPointer<GainForm> gainDialog;
    QPointer<CarMap> carMapDialog;
    QPointer<LinkForm> linkDialog;
};

} // namespace kx
