/*
 * Runs one duplex recording on a named RtAudio device pair and lists devices. runDuplex checks the
 * request and claims a process-wide busy flag. It lists devices with a fresh RtAudio object so the
 * indices match, resolves both names with findDevice, and checks channels and rates. It then opens
 * a stream whose audio callback forwards each block to a DuplexEngine; the error callback reaches
 * the same engine through the published g_engine pointer. The engine's run() supplies the result,
 * after which the stream is aborted and closed; an RtAudio exception turns the result into an
 * error with no recording.
 */
#include "acoustic/rtaudio_io.h"

#include <RtAudio.h>

#include <QStringList>
#include <algorithm>
#include <atomic>

namespace kx::acoustic {

namespace {

// RtAudio's error callback carries no user pointer: the engine of the one
// stream running is published here for it.
std::atomic<DuplexEngine *> g_engine{nullptr};
// Set while a runDuplex holds a device; BusyGuard claims it, so a second concurrent run is refused
// instead of opening a second stream.
std::atomic<bool> g_busy{false};

void onRtError(RtAudioError::Type type, const std::string &text)
{
    // Debug warnings are dropped; every other report goes to the engine published in g_engine,
    // when there is one.
    if (type == RtAudioError::DEBUG_WARNING)
        return;
    // A warning from a running stream is a failed read or write of the
    // device: the run has a gap, so it counts as an error too.
    if (DuplexEngine *e = g_engine.load(std::memory_order_acquire))
        e->reportError(text.c_str());
}

int onRtAudio(void *out, void *in, unsigned int frames, double, RtAudioStreamStatus status, void *user)
{
    auto *e = static_cast<DuplexEngine *>(user);
    // Any nonzero status (an input overflow or output underflow) is passed on as a flag, so the
    // engine learns that the block had a gap.
    e->process(static_cast<float *>(out), static_cast<const float *>(in), frames, status != 0);
    // Returning 0 tells RtAudio to keep the stream running; stopping it is left to runDuplex.
    return 0;
}

// A label for the clock behind a device: devices that get the same label are treated as running on
// one clock, for the reason given in each case.
QString clockOf(RtAudioIo::Backend b, const std::string &name)
{
    switch (b) {
    case RtAudioIo::Backend::Pulse:
        // The server's virtual devices run on its one timer; hardware behind
        // it keeps its own clock, which only a loopback channel shows.
        return QStringLiteral("pulse");
    case RtAudioIo::Backend::Jack:
        return QStringLiteral("jack"); // one server, one clock by design
    case RtAudioIo::Backend::Alsa: {
        // "hw:Card,0": the card is the clock.
        const QString n = QString::fromStdString(name);
        // Keeps the text before the first comma: "hw:1,0" gives "alsa:hw:1", so every device of
        // one card shares a label.
        return QStringLiteral("alsa:") + n.section(QLatin1Char(','), 0, 0);
    }
    }
    return {};
}

// Claims g_busy by compare-and-swap on construction; owned is false when another run holds it, and
// only the owner clears the flag on destruction.
struct BusyGuard {
    bool owned = false;
    BusyGuard()
    {
        bool expected = false;
        owned = g_busy.compare_exchange_strong(expected, true);
    }
    ~BusyGuard()
    {
        if (owned)
            g_busy.store(false);
    }
};

} // namespace

RtAudioIo::RtAudioIo(Backend backend) : backend_(backend) {}
RtAudioIo::~RtAudioIo() = default;

QString RtAudioIo::backendName(Backend b)
{
    switch (b) {
    case Backend::Pulse:
        return QStringLiteral("PulseAudio");
    case Backend::Alsa:
        return QStringLiteral("ALSA");
    case Backend::Jack:
        return QStringLiteral("JACK");
    }
    return {};
}

std::vector<AudioDeviceInfo> RtAudioIo::devices(QString *why)
{
    std::vector<AudioDeviceInfo> out;
    try {
        RtAudio rt(RtAudio::Api(apiOf(backend_)));
        rt.showWarnings(false);
        // RtAudio falls back to another API when the one asked for was not compiled in, so a
        // different current API means that back end is missing.
        if (rt.getCurrentApi() != apiOf(backend_)) {
            if (why)
                *why = QStringLiteral("RtAudio was built without %1").arg(backendName(backend_));
            return {};
        }
        out = listed(rt, backend_, nullptr);
    } catch (const RtAudioError &e) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(backendName(backend_), QString::fromStdString(e.getMessage()));
        return {};
    }
    if (out.empty() && why)
        *why = QStringLiteral("%1: no sound devices").arg(backendName(backend_));
    return out;
}

int RtAudioIo::apiOf(Backend b)
{
    switch (b) {
    case Backend::Pulse:
        return RtAudio::LINUX_PULSE;
    case Backend::Alsa:
        return RtAudio::LINUX_ALSA;
    case Backend::Jack:
        return RtAudio::UNIX_JACK;
    }
    return RtAudio::LINUX_PULSE;
}

std::vector<AudioDeviceInfo> RtAudioIo::listed(RtAudio &rt, Backend b, std::vector<unsigned> *ids)
{
    std::vector<AudioDeviceInfo> out;
    const unsigned count = rt.getDeviceCount();
    for (unsigned i = 0; i < count; ++i) {
        const RtAudio::DeviceInfo d = rt.getDeviceInfo(i);
        // Devices RtAudio could not probe are skipped, so list positions and RtAudio indices can
        // differ; ids records RtAudio's index for each entry kept.
        if (!d.probed)
            continue;
        AudioDeviceInfo info;
        info.name = QString::fromStdString(d.name);
        info.inputChannels = int(d.inputChannels);
        info.outputChannels = int(d.outputChannels);
        for (unsigned r : d.sampleRates)
            info.rates.push_back(double(r));
        info.preferredRate = double(d.preferredSampleRate);
        info.clock = clockOf(b, d.name);
        out.push_back(info);
        if (ids)
            ids->push_back(i);
    }
    return out;
}

bool RtAudioIo::findDevice(const std::vector<AudioDeviceInfo> &devices, const QString &name, AudioDeviceInfo *out,
                           int *index, QString *why)
{
    QStringList names;
    // Pass 0 looks for the exact name. Pass 1 runs only for a name ending in ".monitor" and looks
    // for "Monitor of " plus the rest, so "Speakers.monitor" matches "Monitor of Speakers".
    for (size_t pass = 0; pass < 2; ++pass) {
        QString wanted = name;
        if (pass == 1) {
            if (!name.endsWith(QLatin1String(".monitor")))
                break;
            wanted = QStringLiteral("Monitor of ") + name.chopped(8);
        }
        for (size_t i = 0; i < devices.size(); ++i) {
            // The first device with the name wins; index is its position in devices, which
            // runDuplex maps to RtAudio's id through ids.
            if (devices[i].name == wanted) {
                *out = devices[i];
                *index = int(i);
                return true;
            }
        }
    }
    // On failure the reason lists every known name, each quoted, or says none.
    for (const auto &d : devices)
        names << QStringLiteral("\"%1\"").arg(d.name);
    if (why)
        *why = QStringLiteral("no sound device named \"%1\" (there are: %2)")
                   .arg(name, names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", ")));
    return false;
}

DuplexResult RtAudioIo::runDuplex(const DuplexRequest &request)
{
    DuplexResult res;
    res.error = duplexRequestProblem(request);
    if (!res.error.isEmpty())
        return res;
    // Claimed after the request check and held until the call ends, through every return and
    // exception.
    BusyGuard busy;
    if (!busy.owned) {
        res.error = QStringLiteral("another run is already using a sound device in this program");
        return res;
    }
    try {
        RtAudio rt(RtAudio::Api(apiOf(backend_)));
        rt.showWarnings(false);
        // Indices are RtAudio's own, in the order it lists the devices: list
        // them again with the same object.
        std::vector<unsigned> ids;
        const std::vector<AudioDeviceInfo> list = listed(rt, backend_, &ids);
        AudioDeviceInfo outDev, inDev;
        int outAt = -1, inAt = -1;
        if (!findDevice(list, request.outputDevice, &outDev, &outAt, &res.error) ||
            !findDevice(list, request.inputDevice, &inDev, &inAt, &res.error))
            return res;
        res.error = deviceProblem(request, outDev, inDev);
        if (!res.error.isEmpty())
            return res;
        // A device with an empty rate list is not checked here; for any other, the requested rate
        // must appear in the list exactly.
        for (const AudioDeviceInfo *d : {&outDev, &inDev})
            if (!d->rates.empty() &&
                std::find(d->rates.begin(), d->rates.end(), request.rate) == d->rates.end()) {
                res.error = QStringLiteral("%1: does not run at %2 Hz").arg(d->name).arg(request.rate);
                return res;
            }
        // Channels are opened from 0 up to the highest one requested, so every requested index
        // keeps its own position in the interleaved buffers: asking for outputs {1, 3} opens 4.
        const int outs = *std::max_element(request.outputChannels.begin(), request.outputChannels.end()) + 1;
        const int ins = *std::max_element(request.inputChannels.begin(), request.inputChannels.end()) + 1;
        RtAudio::StreamParameters op, ip;
        op.deviceId = ids[size_t(outAt)];
        op.nChannels = unsigned(outs);
        op.firstChannel = 0;
        ip.deviceId = ids[size_t(inAt)];
        ip.nChannels = unsigned(ins);
        ip.firstChannel = 0;
        RtAudio::StreamOptions options;
        options.streamName = "kestrix";
        // openStream may change the block size through this pointer.
        unsigned frames = request.blockFrames;

        DuplexEngine engine(request, outs, ins);
        engine.prime();
        // Published before openStream so that errors raised while opening and running reach the
        // engine. Unpublish is declared after the engine, so it is destroyed first and the pointer
        // is cleared before the engine goes.
        g_engine.store(&engine, std::memory_order_release);
        struct Unpublish {
            ~Unpublish() { g_engine.store(nullptr, std::memory_order_release); }
        } unpublish;
        rt.openStream(&op, &ip, RTAUDIO_FLOAT32, unsigned(request.rate), &frames, &onRtAudio, &engine, &options,
                      &onRtError);
        rt.startStream();
        // The result comes from engine.run(); the stream is stopped only after it returns.
        res = engine.run();
        try {
            // abortStream stops without draining pending buffers; the stream is then closed.
            if (rt.isStreamRunning())
                rt.abortStream();
            if (rt.isStreamOpen())
                rt.closeStream();
        } catch (const RtAudioError &e) {
            // A failure to close turns only a successful run into an error; an error the run
            // already reported is kept.
            if (res.ok) {
                res.ok = false;
                res.recorded.clear();
                res.error = QStringLiteral("closing the stream: %1").arg(QString::fromStdString(e.getMessage()));
            }
        }
    } catch (const RtAudioError &e) {
        // An RtAudio error while listing, opening or starting discards any recording and reports
        // the back end with RtAudio's message.
        res.ok = false;
        res.recorded.clear();
        res.error = QStringLiteral("%1: %2").arg(backendName(backend_), QString::fromStdString(e.getMessage()));
    }
    return res;
}

} // namespace kx::acoustic
