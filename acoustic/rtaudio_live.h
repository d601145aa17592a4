// The live analyser on a real sound device through RtAudio: one duplex
// stream whose callback is a LiveStream (the generator out, the microphone's
// channel into the ring); the caller's thread drains the ring into an
// Analyser. Devices are chosen by name, as RtAudioIo chooses them.
#pragma once

#include "acoustic/analyser.h"
#include "acoustic/rtaudio_io.h"

#include <QString>
#include <atomic>
#include <memory>

class RtAudio;

namespace kx::acoustic {

class RtAudioLive
{
public:
    explicit RtAudioLive(RtAudioIo::Backend backend = RtAudioIo::Backend::Pulse);
    ~RtAudioLive(); // stops

    // Opens `outputDevice` with `outputs` channels and `inputDevice` with
    // `inputs` and starts the stream, `stream` its callback (it must outlive
    // the run). False with why: a device not found, too few channels, a rate
    // it does not run at, a stream already running here, RtAudio's error.
    bool start(const QString &outputDevice, int outputs, const QString &inputDevice, int inputs, double rate,
               LiveStream &stream, unsigned blockFrames, QString *why);
    void stop();
    bool running() const;
    // The device reported lost samples or an error since the start.
    bool troubled() const { return trouble_.load(std::memory_order_relaxed); }

    struct Context {
        LiveStream *stream = nullptr;
        int outs = 0, ins = 0;
        std::atomic<bool> *trouble = nullptr;
    };

private:
    RtAudioIo::Backend backend_;
    std::unique_ptr<RtAudio> rt_;
    Context ctx_;
    std::atomic<bool> trouble_{false};
};

} // namespace kx::acoustic
