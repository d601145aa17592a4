// Real sound devices through RtAudio (ALSA, PulseAudio or JACK): devices are
// chosen by name, never by the system's defaults (a sound server's defaults
// need not be the devices meant). One duplex stream at a time per process.
#pragma once

#include "acoustic/audio_io.h"

#include <memory>

class RtAudio;

namespace kx::acoustic {

class RtAudioIo : public AudioIo
{
public:
    enum class Backend { Pulse, Alsa, Jack };
    explicit RtAudioIo(Backend backend = Backend::Pulse);
    ~RtAudioIo() override;

    // The names are RtAudio's; for PulseAudio they are the devices'
    // descriptions ("Monitor of X" for a sink's monitor).
    std::vector<AudioDeviceInfo> devices(QString *why) override;
    DuplexResult runDuplex(const DuplexRequest &request) override;

    // A device by name: the exact name, or for a PulseAudio source "X.monitor"
    // the monitor of the sink named X. False with the reason in `why`.
    static bool findDevice(const std::vector<AudioDeviceInfo> &devices, const QString &name, AudioDeviceInfo *out,
                           int *index, QString *why);

    static QString backendName(Backend b);
    // RtAudio's code of the back end.
    static int apiOf(Backend b);
    // The devices rt lists that it could probe, with RtAudio's own index of
    // each in `ids` (the order rt lists them).
    static std::vector<AudioDeviceInfo> listed(RtAudio &rt, Backend b, std::vector<unsigned> *ids);

private:
    Backend backend_;
};

} // namespace kx::acoustic
