// WAV files of sweeps, recordings and impulse responses, through libsndfile.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace kx::acoustic {

struct Sound {
    double rate = 0;
    int channels = 0;
    std::vector<float> frames; // interleaved
    size_t frameCount() const { return channels > 0 ? frames.size() / size_t(channels) : 0; }
    std::vector<float> channel(int c) const; // 0-based
};

// A file longer than this many frames is refused unread (ten ten-second sweeps at 96 kHz fit).
constexpr long long kMaxWavFrames = 96000LL * 200;

// False with the reason in `why` ("PATH: not a sound file libsndfile reads").
bool readSound(const QString &path, Sound &out, QString *why);
// The sound as a 32-bit float WAV file's bytes, with `comment` in its
// comment field (empty: none). Empty when libsndfile refused it.
QByteArray wavBytes(const Sound &sound, const QString &comment = {});
// The comment field of a WAV file's bytes read by readSound (empty: none).
QString soundComment(const QString &path);

} // namespace kx::acoustic
