/*
 * Reads sound files into interleaved float frames through libsndfile, checking the header's counts
 * before anything is allocated. It writes a Sound as 32-bit float WAV bytes through libsndfile's
 * virtual I/O, whose callbacks keep a byte array and a cursor in a Memory. A file's comment string
 * is read back by opening it again.
 */
#include "acoustic/wav_file.h"

#include <QFile>
#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace kx::acoustic {

// Frame i of channel c is at i × channels + c, so in stereo c = 1 takes elements 1, 3, 5 …; an
// out-of-range c gives an empty vector.
std::vector<float> Sound::channel(int c) const
{
    std::vector<float> out;
    if (c < 0 || c >= channels)
        return out;
    out.resize(frameCount());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = frames[i * size_t(channels) + size_t(c)];
    return out;
}

bool readSound(const QString &path, Sound &out, QString *why)
{
    SF_INFO info{};
    // encodeName gives the path in the file system's own 8-bit encoding.
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f) {
        *why = QStringLiteral("%1: not a sound file that can be read (%2)").arg(path, QString::fromUtf8(sf_strerror(nullptr)));
        return false;
    }
    QString problem;
    // These limits are checked before the buffer is sized, so a header with absurd counts
    // allocates nothing.
    if (info.channels < 1 || info.channels > 64)
        problem = QStringLiteral("%1: %2 channels").arg(path).arg(info.channels);
    else if (info.samplerate < 8000 || info.samplerate > 384000)
        problem = QStringLiteral("%1: sample rate %2 Hz").arg(path).arg(info.samplerate);
    else if (info.frames <= 0 || info.frames > kMaxWavFrames)
        problem = QStringLiteral("%1: %2 frames (1 .. %3)").arg(path).arg(qlonglong(info.frames)).arg(kMaxWavFrames);
    if (problem.isEmpty()) {
        Sound s;
        s.rate = info.samplerate;
        s.channels = info.channels;
        s.frames.resize(size_t(info.frames) * size_t(info.channels));
        const sf_count_t got = sf_readf_float(f, s.frames.data(), info.frames);
        // out is replaced only on a complete read; after a short read it keeps what it held.
        if (got != info.frames)
            problem = QStringLiteral("%1: read %2 of %3 frames").arg(path).arg(qlonglong(got)).arg(qlonglong(info.frames));
        else
            out = std::move(s);
    }
    // Closed on every path once the open succeeded.
    sf_close(f);
    if (!problem.isEmpty()) {
        *why = problem;
        return false;
    }
    return true;
}

namespace {
// libsndfile writing into memory.
struct Memory {
    // Grows as libsndfile writes; pos may move past the end after a seek.
    QByteArray bytes;
    sf_count_t pos = 0;
};
sf_count_t memLength(void *u) { return static_cast<Memory *>(u)->bytes.size(); }
sf_count_t memSeek(sf_count_t offset, int whence, void *u)
{
    Memory *m = static_cast<Memory *>(u);
    // Any whence other than SEEK_CUR and SEEK_END counts from 0, and a result below 0 is clamped
    // to 0.
    const sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->bytes.size() : 0;
    m->pos = std::max<sf_count_t>(0, base + offset);
    return m->pos;
}
sf_count_t memRead(void *ptr, sf_count_t count, void *u)
{
    Memory *m = static_cast<Memory *>(u);
    // At or past the end this gives 0 bytes, and the cursor does not move.
    const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, m->bytes.size() - m->pos));
    if (n > 0)
        std::memcpy(ptr, m->bytes.constData() + m->pos, size_t(n));
    m->pos += n;
    return n;
}
sf_count_t memWrite(const void *ptr, sf_count_t count, void *u)
{
    Memory *m = static_cast<Memory *>(u);
    // A write that reaches beyond the current size grows the array to its end first.
    if (m->pos + count > m->bytes.size())
        m->bytes.resize(int(m->pos + count));
    std::memcpy(m->bytes.data() + m->pos, ptr, size_t(count));
    m->pos += count;
    return count;
}
sf_count_t memTell(void *u) { return static_cast<Memory *>(u)->pos; }
} // namespace

QByteArray wavBytes(const Sound &sound, const QString &comment)
{
    // Callback order follows SF_VIRTUAL_IO: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    Memory mem;
    SF_INFO info{};
    info.samplerate = int(sound.rate);
    info.channels = sound.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *f = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
    if (!f)
        return {};
    const QByteArray text = comment.toUtf8();
    if (!text.isEmpty())
        sf_set_string(f, SF_STR_COMMENT, text.constData());
    const sf_count_t frames = sf_count_t(sound.frameCount());
    const sf_count_t put = sf_writef_float(f, sound.frames.data(), frames);
    // The header is only complete after sf_close, so the bytes are returned only if both the close
    // and the full write succeeded.
    if (sf_close(f) != 0 || put != frames)
        return {};
    return mem.bytes;
}

QString soundComment(const QString &path)
{
    SF_INFO info{};
    // Opened again only for the string; no samples are read.
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return {};
    const char *c = sf_get_string(f, SF_STR_COMMENT);
    const QString out = c ? QString::fromUtf8(c) : QString();
    sf_close(f);
    return out;
}

} // namespace kx::acoustic
