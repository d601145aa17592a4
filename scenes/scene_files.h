// Scene files on the computer: the machine's live settings as a single-scene
// file (.SCE, 4096 bytes) and its nine stored scenes as an all-scenes file
// (.ALL, 36864 bytes), saved through the live and stored-scene read chains of
// the poll tick and loaded by paced block writes that end in a read-back.
// Saves are atomic; loads check the size first; a transfer stops when the
// link goes or on abort().
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace kx {

struct Console;
struct MainForm;
class LinkController;

class SceneFiles : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSceneFileSize = 4096;
    static constexpr int kAllFileSize = 9 * 4096;

    SceneFiles(Console &con, MainForm &form, LinkController &link, QObject *parent = nullptr);

    // Read the live image, then save it as a .SCE file.
    void Sence_Sub2_Fun();
    // Load a .SCE file into the machine's live memory, then read back.
    void Sence_Sub3_Fun();
    // Read the nine stored scenes, then save them as an .ALL file.
    void Sence_Sub4_Fun();
    // Load an .ALL file into the machine's nine slots, then read back.
    void Sence_Sub5_Fun();

    // End of the read chains: the file dialog and the atomic save.
    void SingleFileSave();
    void AllFileSave();

    // Stops a running load at its next check. Quietly: no failure notice
    // (the window is closing).
    void abort();

signals:
    // The transfer's progress for the window's progress bar.
    void progressChanged(int value);
    void progressShown(bool shown);
    // A load ended: true after its success message, false when it failed.
    void loadFinished(bool ok);
    // A save ended: true when the file was written, false on failure; a
    // cancelled file dialog reports nothing.
    void saveFinished(bool ok);

private:
    // Asks for a file and reads it whole when it has exactly `size` bytes.
    // False when cancelled (silent) or refused (size notice).
    bool openImageFile(const QString &caption, const QString &filter, int size, QByteArray *bytes);
    void saveImageFile(const QString &caption, const QString &filter, const QString &suffix, const QByteArray &bytes);
    void loadFailed();
    void setProgress(int value);
    void showProgress(bool shown);
    bool alive() const;

    Console &con;
    MainForm &form;
    LinkController &link;
    bool aborted = false;
    bool quietAbort = false;
};

} // namespace kx
