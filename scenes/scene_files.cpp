// Scene files: saves through the read chains, paced loads, atomic writes.
#include "scenes/scene_files.h"

#include "forms/main_form.h"
#include "link/link_controller.h"
#include "model/debug_trace.h"
#include "scenes/transfer_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

using namespace kx;

namespace {
constexpr int kBlocks = 32;
constexpr int kBlockBytes = 128;
constexpr int kScenes = 9;

QString failedReadZh() { return QStringLiteral("读取机器数据失败！"); }
QString failedReadEn() { return QStringLiteral("Reading from machine failed!"); }
} // namespace

SceneFiles::SceneFiles(Console &console, MainForm &mainForm, LinkController &linkCtl, QObject *parent)
    : QObject(parent), con(console), form(mainForm), link(linkCtl)
{
    // The file dialogs run after the tick that received the last block has
    // returned, so parsing and countdowns go on meanwhile; the save keeps the
    // console busy until it is done.
    connect(&link, &LinkController::liveReadComplete, this, [this] {
        if (con.xfer.LiveRead_For != LiveReadFor::SceneFile)
            return;
        con.xfer.Long_Job = LongJob::FileSave;
        QMetaObject::invokeMethod(this, &SceneFiles::SingleFileSave, Qt::QueuedConnection);
    });
    connect(&link, &LinkController::sceneReadComplete, this, [this] {
        con.xfer.Long_Job = LongJob::FileSave;
        QMetaObject::invokeMethod(this, &SceneFiles::AllFileSave, Qt::QueuedConnection);
    });
    connect(&link, &LinkController::readFailed, this, [this] {
        if (con.xfer.LiveRead_For != LiveReadFor::SceneFile)
            return; // a compare's read: the compare tells
        QMetaObject::invokeMethod(
            this,
            [this] {
                con.notice(failedReadZh(), failedReadEn());
                emit saveFinished(false);
            },
            Qt::QueuedConnection);
    });
    connect(&link, &LinkController::linkLost, this, [this] { aborted = true; });
}

bool SceneFiles::alive() const { return linkAlive(con, aborted); }

void SceneFiles::setProgress(int value) { emit progressChanged(value); }
void SceneFiles::showProgress(bool shown) { emit progressShown(shown); }

void SceneFiles::abort()
{
    aborted = true;
    quietAbort = true;
}

// ---------------------------------------------------------------- saves

void SceneFiles::Sence_Sub2_Fun()
{
    if (!requireLink(con) || con.refuseWhileBusy())
        return;
    con.xfer.LiveRead_Start_Countdown = 0; // this read replaces the pending one
    link.startLiveRead(LiveReadFor::SceneFile);
}

void SceneFiles::Sence_Sub4_Fun()
{
    if (!requireLink(con) || con.refuseWhileBusy())
        return;
    for (ParamImage &img : con.store.Scene_Images)
        img.clear();
    setProgress(0);
    showProgress(true);
    con.xfer.SceneRead_Repeats = 0;
    con.cmd.CMD_STORED_BLOCK_READ(0, 0);
}

void SceneFiles::SingleFileSave()
{
    const ParamImage &img = con.xfer.LiveRead_Image;
    saveImageFile(QStringLiteral("保存单个场景文件"), QStringLiteral("场景文件(*.SCE)"), QStringLiteral("SCE"),
                  QByteArray(reinterpret_cast<const char *>(img.data()), kSceneFileSize));
}

void SceneFiles::AllFileSave()
{
    QByteArray bytes;
    bytes.reserve(kAllFileSize);
    for (const ParamImage &img : con.store.Scene_Images)
        bytes.append(reinterpret_cast<const char *>(img.data()), kSceneFileSize);
    saveImageFile(QStringLiteral("保存全部场景文件"), QStringLiteral("场景文件(*.ALL)"), QStringLiteral("ALL"), bytes);
}

void SceneFiles::saveImageFile(const QString &caption, const QString &filter, const QString &suffix,
                               const QByteArray &bytes)
{
    con.xfer.Long_Job = LongJob::FileSave;
    QString path = con.ui->getSaveFileName(&form.window, caption, QDir::currentPath(), filter);
    if (path.isEmpty()) {
        con.xfer.Long_Job = LongJob::None;
        return;
    }
    // A typed name without the suffix gets it, so the file shows in the
    // load dialog's filter.
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix;

    // Written beside the old file and renamed over it only when every byte
    // went out: a full disc or a quota leaves the old file as it was.
    // QSaveFile::commit() alone may report success for a file that a size
    // limit cut short: flush first and count what reached the file.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = file.write(bytes) == bytes.size() && file.flush() && file.size() == bytes.size() && file.commit();
    if (!ok)
        file.cancelWriting();
    con.xfer.Long_Job = LongJob::None;
    if (!ok)
        con.notice(QStringLiteral("场景文件保存失败！"), QStringLiteral("Save file failed!"));
    emit saveFinished(ok);
}

// ---------------------------------------------------------------- loads

bool SceneFiles::openImageFile(const QString &caption, const QString &filter, int size, QByteArray *bytes)
{
    const QString path = con.ui->getOpenFileName(&form.window, caption, QDir::currentPath(), filter);
    if (path.isEmpty())
        return false;
    QFile file(path);
    // Read once, and only a file of exactly its format's size: a short file
    // would leave blocks undefined, a long one is some other file.
    if (QFileInfo(path).isFile() && QFileInfo(path).size() == size && file.open(QIODevice::ReadOnly)) {
        *bytes = file.read(size + 1);
        if (bytes->size() == size)
            return true;
    }
    con.notice(QStringLiteral("场景文件大小不正确！"), QStringLiteral("Wrong scene file size!"));
    return false;
}

void SceneFiles::loadFailed()
{
    con.xfer.stopChains();
    showProgress(false);
    if (!quietAbort)
        con.notice(QStringLiteral("场景加载失败！"), QStringLiteral("Load file failed!"));
    emit loadFinished(false);
}

void SceneFiles::Sence_Sub3_Fun()
{
    if (!requireLink(con) || con.refuseWhileBusy())
        return;
    QByteArray file;
    if (!openImageFile(QStringLiteral("加载单个场景文件"), QStringLiteral("场景文件(*.SCE)"), kSceneFileSize, &file))
        return;
    // The file dialog's own event loop ran: look again.
    aborted = quietAbort = false;
    if (!requireLink(con) || con.refuseWhileBusy())
        return;
    JobScope job(con, LongJob::SceneLoad);
    const auto *data = reinterpret_cast<const uint8_t *>(file.constData());

    setProgress(7);
    showProgress(true);
    // 32 blocks in the first 32 rounds of 100 ms, then the machine takes its
    // time to store them while the bar runs on: about 10 s in all.
    for (int i = 0; i < 100; ++i) {
        if (!alive())
            return loadFailed();
        if (i < kBlocks)
            con.cmd.CMD_LIVE_BLOCK_WRITE(i, data + kBlockBytes * i);
        con.wait_ms(100);
        if (!alive())
            return loadFailed();
        setProgress(i);
    }
    showProgress(false);
    con.wait_ms(3000);
    if (!alive())
        return loadFailed();
    job.settle();
    con.notice(QStringLiteral("单个场景加载完成，确定后系统将自动同步数据"),
               QStringLiteral("Load file success,please wait update"));
    emit loadFinished(true);
    if (alive())
        link.startReadBack();
}

void SceneFiles::Sence_Sub5_Fun()
{
    if (!requireLink(con) || con.refuseWhileBusy())
        return;
    QByteArray file;
    if (!openImageFile(QStringLiteral("加载全部场景文件"), QStringLiteral("场景文件(*.ALL)"), kAllFileSize, &file))
        return;
    aborted = quietAbort = false;
    if (!requireLink(con) || con.refuseWhileBusy())
        return;
    JobScope job(con, LongJob::AllLoad);
    for (int s = 0; s < kScenes; ++s)
        std::memcpy(con.store.Scene_Images[size_t(s)].data(), file.constData() + kSceneFileSize * s, kSceneFileSize);

    setProgress(0);
    showProgress(true);
    for (int s = 0; s < kScenes; ++s) {
        const ParamImage &img = con.store.Scene_Images[size_t(s)];
        KX_TRACE_FROM("scene_files.cpp", "Sence_Sub5_Fun", img[0x6FF]);
        for (int b = 0; b < kBlocks; ++b) {
            if (!alive())
                return loadFailed();
            con.cmd.CMD_STORED_BLOCK_WRITE(s, b, img.block(b));
            con.wait_ms(100);
            if (!alive())
                return loadFailed();
            setProgress(int(0.375 * b + 11 * s));
        }
        con.wait_ms(1500);
    }
    if (!alive())
        return loadFailed();
    showProgress(false);
    con.wait_ms(3000);
    if (!alive())
        return loadFailed();
    job.settle();
    con.notice(QStringLiteral("全部场景加载完成，确定后系统将自动同步数据"),
               QStringLiteral("Load file success,please wait update"));
    emit loadFinished(true);
    setProgress(7);
    showProgress(true);
    con.wait_ms(1000);
    if (alive())
        link.startReadBack();
    else
        showProgress(false);
}
