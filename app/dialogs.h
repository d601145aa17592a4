// The one owner of the main window's dialogs: the sources dialog, the scene
// manager, the car plan, input sensitivity, About, the left/right link and
// the link log (kept open while the console runs; shown again, not rebuilt).
// One of each kind at a time, each through a QPointer: opening one again
// deletes the old one and builds it anew in the current language (the
// sources dialog is kept, and built anew only after a language switch). Open
// dialogs follow the store after a read-back and the delay unit, without
// sending; what a dialog changed for the main window leaves as a signal.
// The window deletes them when it goes.
#pragma once

#include "app/console.h"
#include "dialogs/about_form.h"
#include "dialogs/car_map.h"
#include "dialogs/gain_form.h"
#include "dialogs/link_form.h"
#include "forms/main_form.h"

#include <QObject>
#include <QPointer>

class SenceManage;

namespace kx {

class Matrix;
class LinkLogWindow;

class Dialogs : public QObject
{
    Q_OBJECT

public:
    Dialogs(Console &console, MainForm &form, QObject *parent = nullptr);
    ~Dialogs() override;

    // The open dialogs, or nullptr (the sources dialog also while hidden).
    AboutForm *about() const { return aboutDialog; }
    GainForm *sensitivity() const { return gainDialog; }
    CarMap *carMap() const { return carMapDialog; }
    LinkForm *linkForm() const { return linkDialog; }
    Matrix *sources() const;
    SenceManage *sceneManager() const;
    LinkLogWindow *linkLog() const;

public slots:
    void openAbout();
    void openSensitivity();
    void on_BT_CAR_MAP_clicked();
    void openLinkForm();
    void openSources();
    void openSceneManager();
    void openLinkLog();
    // Deletes the sources dialog, kept or shown.
    void deleteSources();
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
    // The sources dialog changed the source (255) or channel ch's role.
    void sourcesChanged(uint8_t ch);

private:
    Console &con;
    MainForm &form;
    QPointer<AboutForm> aboutDialog;
    QPointer<GainForm> gainDialog;
    QPointer<CarMap> carMapDialog;
    QPointer<LinkForm> linkDialog;
    QPointer<QWidget> sourcesDialog;
    QPointer<QWidget> sceneDialog;
    QPointer<QWidget> linkLogDialog;
};

} // namespace kx
