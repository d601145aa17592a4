/*
 * Runs the live analyser's duplex stream on named RtAudio devices. start() checks the counts and
 * rates, then claims the process-wide g_trouble slot with this object's trouble_ flag. It opens
 * and starts the stream with ctx_ as the callback's data. onLive hands each interleaved block to
 * the LiveStream, and both it and onLiveError raise trouble_ on lost samples or device errors.
 * stop() aborts and closes the stream, drops the RtAudio object and releases the slot only if this
 * object holds it; every failed start goes through it.
 */
#include "acoustic/rtaudio_live.h"

#include <RtAudio.h>

#include <algorithm>
#include <cmath>

namespace kx::acoustic {

namespace {

constexpr int kMaxLiveChannels = 32;

// RtAudio's error callback carries no user pointer: the flag of the one
// live stream running is published here for it.
std::atomic<std::atomic<bool> *> g_trouble{nullptr};

void onLiveError(RtAudioError::Type type, const std::string &)
{
    if (type == RtAudioError::DEBUG_WARNING)
        return;
    if (std::atomic<bool> *t = g_trouble.load(std::memory_order_acquire))
        t->store(true, std::memory_order_relaxed);
}

int onLive(void *out, void *in, unsigned int frames, double, RtAudioStreamStatus status, void *user)
{
    auto *c = static_cast<RtAudioLive::Context *>(user);
    // Any nonzero status means lost input or output samples; the flag stays set until the next
    // start clears it.
    if (status != 0)
        c->trouble->store(true, std::memory_order_relaxed);
    c->stream->process(static_cast<float *>(out), c->outs, static_cast<const float *>(in), c->ins, frames);
    return 0;
}

} // namespace

RtAudioLive::RtAudioLive(RtAudioIo::Backend backend) : backend_(backend) {}

RtAudioLive::~RtAudioLive() { stop(); }

// False when no RtAudio object exists, as after stop() or a failed start.
bool RtAudioLive::running() const { return rt_ && rt_->isStreamRunning(); }

bool RtAudioLive::start(const QString &outputDevice, int outputs, const QString &inputDevice, int inputs, double rate,
                        LiveStream &stream, unsigned blockFrames, QString *why)
{
    // Stores the reason when why is given and yields false, so each refusal is a single return.
    auto refuse = [why](const QString &w) {
        if (why)
            *why = w;
        return false;
    };
    // Stops any stream this object already runs, so start() replaces a running stream rather than
    // adding a second.
    stop();
    if (outputs < 1 || outputs > kMaxLiveChannels || inputs < 1 || inputs > kMaxLiveChannels)
        return refuse(QStringLiteral("%1 outputs and %2 inputs: 1 .. %3 each").arg(outputs).arg(inputs).arg(kMaxLiveChannels));
    if (!std::isfinite(rate) || rate < kMinSignalRate || rate > kMaxSignalRate || blockFrames < 32 || blockFrames > 8192)
        return refuse(QStringLiteral("rate %1 Hz, period %2 frames: out of range").arg(rate).arg(blockFrames));
    // The compare-and-swap succeeds only when no live stream holds the slot; the range refusals
    // above come first and leave the slot untouched.
    std::atomic<bool> *expected = nullptr;
    if (!g_trouble.compare_exchange_strong(expected, &trouble_))
        return refuse(QStringLiteral("another live stream is already running in this program"));
    try {
        rt_ = std::make_unique<RtAudio>(RtAudio::Api(RtAudioIo::apiOf(backend_)));
        rt_->showWarnings(false);
        std::vector<unsigned> ids;
        const std::vector<AudioDeviceInfo> list = RtAudioIo::listed(*rt_, backend_, &ids);
        AudioDeviceInfo outDev, inDev;
        int outAt = -1, inAt = -1;
        QString w;
        if (!RtAudioIo::findDevice(list, outputDevice, &outDev, &outAt, &w) ||
            !RtAudioIo::findDevice(list, inputDevice, &inDev, &inAt, &w)) {
            stop();
            return refuse(w);
        }
        if (outDev.outputChannels < outputs || inDev.inputChannels < inputs) {
            stop();
            return refuse(QStringLiteral("%1 has %2 outputs, %3 has %4 inputs: %5 and %6 needed")
                              .arg(outDev.name).arg(outDev.outputChannels).arg(inDev.name).arg(inDev.inputChannels)
                              .arg(outputs).arg(inputs));
        }
        for (const AudioDeviceInfo *d : {&outDev, &inDev})
            if (!d->rates.empty() && std::find(d->rates.begin(), d->rates.end(), rate) == d->rates.end()) {
                stop();
                return refuse(QStringLiteral("%1: does not run at %2 Hz").arg(d->name).arg(rate));
            }
        RtAudio::StreamParameters op, ip;
        op.deviceId = ids[size_t(outAt)];
        op.nChannels = unsigned(outputs);
        ip.deviceId = ids[size_t(inAt)];
        ip.nChannels = unsigned(inputs);
        RtAudio::StreamOptions options;
        options.streamName = "kestrix analyser";
        unsigned frames = blockFrames;
        // Cleared before the stream opens, so troubled() reports only this run's problems.
        trouble_.store(false);
        // ctx_ is a member, so the pointer handed to RtAudio stays valid until stop() closes the
        // stream.
        ctx_ = {&stream, outputs, inputs, &trouble_};
        rt_->openStream(&op, &ip, RTAUDIO_FLOAT32, unsigned(rate), &frames, &onLive, &ctx_, &options, &onLiveError);
        rt_->startStream();
    } catch (const RtAudioError &e) {
        const QString w = QStringLiteral("%1: %2").arg(RtAudioIo::backendName(backend_), QString::fromStdString(e.getMessage()));
        // stop() drops the half-made RtAudio object and releases the slot before the refusal
        // returns.
        stop();
        return refuse(w);
    }
    return true;
}

void RtAudioLive::stop()
{
    if (rt_) {
        try {
            if (rt_->isStreamRunning())
                rt_->abortStream();
            if (rt_->isStreamOpen())
                rt_->closeStream();
        } catch (const RtAudioError &) {
            // Closing a stream of a device that has gone: nothing more to do.
        }
        rt_.reset();
    }
    std::atomic<bool> *mine = &trouble_;
    // Clears the slot only if it still points at this object's flag, so stopping an idle object
    // never frees another object's claim.
    g_trouble.compare_exchange_strong(mine, nullptr);
}

} // namespace kx::acoustic
