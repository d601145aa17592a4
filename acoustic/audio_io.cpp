/*
 * Checks a duplex request against fixed limits and against the chosen devices' channel counts,
 * decides whether arrival times can be measured, and runs one duplex stream through DuplexEngine.
 * The engine splits the work between two threads. The caller's thread (run and feed) interleaves
 * the play buffers into the output ring and splits the recording out of the input ring. The
 * device's thread (process) only copies between the rings and the device buffers and raises atomic
 * flags. prime() fills the output ring before the stream starts; SimulatedAudioIo computes what
 * its inputs hear ahead of time and drives process() from a thread of its own.
 */
#include "acoustic/audio_io.h"

#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace kx::acoustic {

namespace {

// Bounds the stack frame in process(), so listProblem refuses any channel index outside 0 to 63.
constexpr int kMaxStreamChannels = 64;
// Frames moved per pass of feed(); scratch_ is sized from it.
constexpr size_t kPumpChunkFrames = 2048;

// Shows channels 1-based: {0, 2} gives "1,3".
QString channelList(const std::vector<int> &channels)
{
    QStringList out;
    for (int c : channels)
        out << QString::number(c + 1);
    return out.join(QLatin1Char(','));
}

// Sorts a copy so that duplicates sit side by side: {3, 1, 3} sorts to {1, 3, 3} and reports
// channel 4 chosen twice. The range test on each element comes first, so the lowest out-of-range
// index is reported before any duplicate.
QString listProblem(const std::vector<int> &channels, const char *what)
{
    if (channels.empty())
        return QStringLiteral("no %1 channel chosen").arg(QLatin1String(what));
    std::vector<int> sorted = channels;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i] < 0 || sorted[i] >= kMaxStreamChannels)
            return QStringLiteral("%1 channel %2: not a channel from 1 to %3")
                .arg(QLatin1String(what))
                .arg(sorted[i] + 1)
                .arg(kMaxStreamChannels);
        if (i > 0 && sorted[i] == sorted[i - 1])
            return QStringLiteral("%1 channel %2 chosen twice").arg(QLatin1String(what)).arg(sorted[i] + 1);
    }
    return {};
}

// At 48000 Hz and 2 channels this gives 96000 samples; zero channels still get one channel's room.
size_t roomFor(double rate, int channels)
{
    // A second of frames: far more than one pump of the caller's thread.
    return size_t(std::ceil(rate)) * size_t(std::max(channels, 1));
}

} // namespace

// Runs the checks in a fixed order (level, rate, period, stall limit, channel lists, buffer count,
// length, samples) and returns only the first problem found.
QString duplexRequestProblem(const DuplexRequest &r)
{
    if (!std::isfinite(r.acceptedPeakDbfs) || r.acceptedPeakDbfs < kMinAcceptedPeakDbfs ||
        r.acceptedPeakDbfs > kMaxAcceptedPeakDbfs)
        return QStringLiteral("accepted peak %1 dBFS: not a level from %2 to %3 dBFS")
            .arg(r.acceptedPeakDbfs)
            .arg(kMinAcceptedPeakDbfs)
            .arg(kMaxAcceptedPeakDbfs);
    if (!std::isfinite(r.rate) || r.rate < 8000 || r.rate > 192000)
        return QStringLiteral("rate %1 Hz: not a rate from 8000 to 192000 Hz").arg(r.rate);
    if (r.blockFrames < 16 || r.blockFrames > 8192)
        return QStringLiteral("period of %1 frames: not from 16 to 8192").arg(r.blockFrames);
    if (!std::isfinite(r.stallSeconds) || r.stallSeconds <= 0 || r.stallSeconds > 60)
        return QStringLiteral("stall limit %1 s: not from 0 to 60 s").arg(r.stallSeconds);
    QString why = listProblem(r.outputChannels, "output");
    if (!why.isEmpty())
        return why;
    why = listProblem(r.inputChannels, "input");
    if (!why.isEmpty())
        return why;
    if (r.play.size() != r.outputChannels.size())
        return QStringLiteral("%1 buffers to play on %2 output channels (%3)")
            .arg(r.play.size())
            .arg(r.outputChannels.size())
            .arg(channelList(r.outputChannels));
    const size_t n = r.frames();
    if (n == 0)
        return QStringLiteral("nothing to play");
    // The second test catches a tailFrames so large that n + tailFrames wraps around and would
    // slip under the limit.
    if (n + r.tailFrames > kMaxDuplexFrames || r.tailFrames > kMaxDuplexFrames)
        return QStringLiteral("%1 frames to play and record: more than %2").arg(n + r.tailFrames).arg(kMaxDuplexFrames);
    // Converts dBFS to a linear amplitude: -6 dBFS gives 10^(-0.3), about 0.501.
    const double cap = std::pow(10.0, r.acceptedPeakDbfs / 20.0);
    for (size_t i = 0; i < r.play.size(); ++i) {
        const auto &ch = r.play[i];
        if (ch.size() != n)
            return QStringLiteral("output channel %1: %2 frames, the others %3")
                .arg(r.outputChannels[i] + 1)
                .arg(ch.size())
                .arg(n);
        double peak = 0;
        for (size_t k = 0; k < n; ++k) {
            if (!std::isfinite(ch[k]))
                return QStringLiteral("output channel %1, frame %2: not a finite sample; nothing played")
                    .arg(r.outputChannels[i] + 1)
                    .arg(k);
            peak = std::max(peak, double(std::fabs(ch[k])));
        }
        // A float's rounding of a level set exactly at the cap is not above it.
        if (peak > cap * (1.0 + 1e-6))
            return QStringLiteral("output channel %1 peaks at %2 dBFS, above the %3 dBFS accepted; nothing played")
                .arg(r.outputChannels[i] + 1)
                .arg(20.0 * std::log10(peak), 0, 'f', 2)
                .arg(r.acceptedPeakDbfs, 0, 'f', 2);
    }
    return {};
}

// Checks only the upper bound; negative and repeated channels are left to duplexRequestProblem,
// which is expected to have passed.
QString deviceProblem(const DuplexRequest &r, const AudioDeviceInfo &output, const AudioDeviceInfo &input)
{
    for (int c : r.outputChannels)
        if (c >= output.outputChannels)
            return QStringLiteral("%1: no output channel %2 (it has %3)").arg(output.name).arg(c + 1).arg(output.outputChannels);
    for (int c : r.inputChannels)
        if (c >= input.inputChannels)
            return QStringLiteral("%1: no input channel %2 (it has %3)").arg(input.name).arg(c + 1).arg(input.inputChannels);
    return {};
}

TimeVerdict timeVerdict(const AudioDeviceInfo &output, const AudioDeviceInfo &input, bool loopback)
{
    TimeVerdict v;
    // Two empty clock names never count as one clock; only the same device name or a shared
    // non-empty clock name does.
    const bool oneClock = output.name == input.name || (!output.clock.isEmpty() && output.clock == input.clock);
    if (oneClock || loopback)
        return v;
    v.timesMeasurable = false;
    v.english = QStringLiteral(
        "The microphone and the output are on different sound devices, with clocks of their own: responses can be "
        "measured, but not arrival times. Use one device for both, or a loopback channel, for time alignment.");
    v.chinese = QStringLiteral(
        "麦克风和输出在不同的声音设备上，各有各的时钟：可以测量频率响应，但不能测量到达时间。"
        "要对齐时间，请用同一个设备输入和输出，或接一个回环通道。");
    return v;
}

// The output ring holds interleaved samples at the full stream width; the input ring holds only
// the chosen input channels. scratch_ serves both directions, so it is sized for the wider of the
// two.
DuplexEngine::DuplexEngine(const DuplexRequest &request, int streamOutputs, int streamInputs)
    : r_(request), outs_(streamOutputs), ins_(streamInputs), total_(request.frames()),
      recordTotal_(request.frames() + request.tailFrames), outRing_(roomFor(request.rate, streamOutputs)),
      inRing_(roomFor(request.rate, int(request.inputChannels.size())))
{
    scratch_.resize(kPumpChunkFrames * size_t(std::max<int>({outs_, ins_, 1})));
}

bool DuplexEngine::ready(unsigned frames) const
{
    // Once everything has been fed, the output side counts as ready, because process() pads a
    // short read with silence.
    const bool out = allFed_.load(std::memory_order_acquire) || outRing_.readable() >= size_t(frames) * size_t(outs_);
    return out && inRing_.writable() >= size_t(frames) * r_.inputChannels.size();
}

// Output goes first, then input; each period adds to framesProcessed_, which run() watches to
// detect a stall.
void DuplexEngine::process(float *out, const float *in, unsigned frames, bool gap) noexcept
{
    if (gap)
        gap_.store(true, std::memory_order_relaxed);
    if (out) {
        const size_t want = size_t(frames) * size_t(outs_);
        // Loaded before the read: a short read is excused only if the whole signal was already in
        // the ring. Loading it afterwards could excuse a read that came up short just before
        // feed() finished.
        const bool allFed = allFed_.load(std::memory_order_acquire);
        const size_t got = outRing_.read(out, want);
        if (got < want) {
            if (!allFed)
                underrun_.store(true, std::memory_order_relaxed);
            std::fill(out + got, out + want, 0.0f);
        }
    }
    if (in) {
        // Sized to the channel limit, so no allocation is made on the device's thread.
        float frame[kMaxStreamChannels];
        const size_t k = r_.inputChannels.size();
        for (unsigned f = 0; f < frames; ++f) {
            for (size_t j = 0; j < k; ++j)
                frame[j] = in[size_t(f) * size_t(ins_) + size_t(r_.inputChannels[j])];
            // Each frame is written whole; a partial write means run() did not drain in time.
            if (inRing_.write(frame, k) < k)
                overflow_.store(true, std::memory_order_relaxed);
        }
    }
    // run() compares this counter between polls to tell a running device from a stopped one.
    framesProcessed_.fetch_add(frames, std::memory_order_acq_rel);
}

// The compare-exchange from 0 to 1 claims the slot, so only the first report is kept. State 2 is
// stored after the text is written and terminated, so run() reads the text only once it is
// complete. Longer texts are cut to 255 characters.
void DuplexEngine::reportError(const char *text) noexcept
{
    int expected = 0;
    if (!errorState_.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return;
    std::strncpy(errorText_, text ? text : "unknown error", sizeof errorText_ - 1);
    errorText_[sizeof errorText_ - 1] = 0;
    errorState_.store(2, std::memory_order_release);
}

// Writes whole frames only, because the free room is divided by the stream width. Channels that
// were not chosen stay zero. When the ring is full it returns without setting allFed_, which is
// set only once fed_ reaches total_.
void DuplexEngine::feed()
{
    while (fed_ < total_) {
        const size_t room = outRing_.writable() / size_t(outs_);
        const size_t n = std::min({room, total_ - fed_, kPumpChunkFrames});
        if (n == 0)
            return;
        std::fill(scratch_.begin(), scratch_.begin() + ptrdiff_t(n * size_t(outs_)), 0.0f);
        for (size_t i = 0; i < r_.outputChannels.size(); ++i) {
            const float *src = r_.play[i].data() + fed_;
            const size_t c = size_t(r_.outputChannels[i]);
            for (size_t f = 0; f < n; ++f)
                scratch_[f * size_t(outs_) + c] = src[f];
        }
        outRing_.write(scratch_.data(), n * size_t(outs_));
        fed_ += n;
    }
    allFed_.store(true, std::memory_order_release);
}

void DuplexEngine::prime() { feed(); }

// Polls every 2 ms: feeds the output ring, drains the input ring, then checks the flags. Any
// error, underrun, gap or stall voids the run and clears the recording.
DuplexResult DuplexEngine::run()
{
    using Clock = std::chrono::steady_clock;
    DuplexResult res;
    const size_t k = r_.inputChannels.size();
    res.recorded.assign(k, {});
    for (auto &ch : res.recorded)
        ch.reserve(recordTotal_);
    size_t recorded = 0;
    size_t lastProcessed = framesProcessed();
    auto lastProgress = Clock::now();
    auto fail = [&res](const QString &why) {
        res.ok = false;
        res.error = why;
        res.recorded.clear();
        return res;
    };
    for (;;) {
        feed();
        for (;;) {
            // Reads only whole frames of k samples. A valid request has at least one input
            // channel, so k is never zero.
            const size_t got = inRing_.read(scratch_.data(), (scratch_.size() / k) * k) / k;
            if (got == 0)
                break;
            // Frames beyond recordTotal_ are drained but dropped, so the ring keeps its room.
            const size_t use = std::min(got, recordTotal_ - recorded);
            for (size_t f = 0; f < use; ++f)
                for (size_t j = 0; j < k; ++j)
                    res.recorded[j].push_back(scratch_[f * k + j]);
            recorded += use;
        }
        if (errorState_.load(std::memory_order_acquire) == 2)
            return fail(QStringLiteral("%1 (after %2 of %3 frames); the run is void")
                            .arg(QString::fromLocal8Bit(errorText_))
                            .arg(recorded)
                            .arg(recordTotal_));
        if (underrun_.load(std::memory_order_relaxed))
            return fail(QStringLiteral("the output ran dry before the end (samples not ready in time); the run is void"));
        // An overflow voids only a run still short of its frames.
        if (overflow_.load(std::memory_order_relaxed) && recorded < recordTotal_)
            return fail(QStringLiteral("recorded samples were lost (not collected in time); the run is void"));
        if (gap_.load(std::memory_order_relaxed))
            return fail(QStringLiteral("the device reported lost samples; the run is void"));
        if (recorded >= recordTotal_) {
            res.ok = true;
            return res;
        }
        // The stall clock restarts whenever framesProcessed changes. With a 3 s limit, about 1500
        // idle polls pass before the run fails.
        const size_t processed = framesProcessed();
        const auto now = Clock::now();
        if (processed != lastProcessed) {
            lastProcessed = processed;
            lastProgress = now;
        } else if (std::chrono::duration<double>(now - lastProgress).count() > r_.stallSeconds) {
            return fail(QStringLiteral("the device stopped running for %1 s (after %2 of %3 frames): unplugged or "
                                       "taken away? The run is void")
                            .arg(r_.stallSeconds)
                            .arg(recorded)
                            .arg(recordTotal_));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

SimulatedAudioIo::SimulatedAudioIo(AudioDeviceInfo device, Process process, size_t latencyFrames)
    : device_(std::move(device)), process_(std::move(process)), latency_(latencyFrames)
{
}

std::vector<AudioDeviceInfo> SimulatedAudioIo::devices(QString *) { return {device_}; }

// Refuses a request that fails validation, names another device, or asks for a rate other than the
// device's preferred one. It then runs the engine on this thread against a device thread that
// replays the precomputed response.
DuplexResult SimulatedAudioIo::runDuplex(const DuplexRequest &request)
{
    DuplexResult res;
    played_.clear();
    QString why = duplexRequestProblem(request);
    if (why.isEmpty() && request.outputDevice != device_.name)
        why = QStringLiteral("no output device named \"%1\"").arg(request.outputDevice);
    if (why.isEmpty() && request.inputDevice != device_.name)
        why = QStringLiteral("no input device named \"%1\"").arg(request.inputDevice);
    if (why.isEmpty())
        why = deviceProblem(request, device_, device_);
    if (why.isEmpty() && request.rate != device_.preferredRate)
        why = QStringLiteral("%1: runs at %2 Hz, not %3 Hz").arg(device_.name).arg(device_.preferredRate).arg(request.rate);
    if (!why.isEmpty()) {
        res.error = why;
        return res;
    }
    const size_t n = request.frames() + request.tailFrames;
    // The stream width is the highest chosen channel + 1, as the engine's constructor expects.
    const int outs = *std::max_element(request.outputChannels.begin(), request.outputChannels.end()) + 1;
    const int ins = *std::max_element(request.inputChannels.begin(), request.inputChannels.end()) + 1;

    // What the room hears is decided by what is played, so it is worked out
    // ahead; the stream still takes what it plays from the engine's ring,
    // and lastPlayed() shows what really came out.
    std::vector<std::vector<float>> outputs(size_t(device_.outputChannels), std::vector<float>(n, 0.0f));
    for (size_t i = 0; i < request.play.size(); ++i)
        std::copy(request.play[i].begin(), request.play[i].end(), outputs[size_t(request.outputChannels[i])].begin());
    const std::vector<std::vector<float>> heard = process_(outputs);
    // The simulation must give at least as many channels as the stream's width, each exactly n
    // frames long.
    if (heard.size() < size_t(ins) || std::any_of(heard.begin(), heard.end(), [n](const auto &c) { return c.size() != n; })) {
        res.error = QStringLiteral("%1: the simulation gave %2 input channels, not %3 of %4 frames")
                        .arg(device_.name)
                        .arg(heard.size())
                        .arg(device_.inputChannels)
                        .arg(n);
        return res;
    }

    // The engine and the stop flag live on this stack and the device thread holds references to
    // them, so the thread must be joined before the function returns.
    DuplexEngine engine(request, outs, ins);
    // Primed before the thread starts, so the first periods find samples to play.
    engine.prime();
    played_.assign(size_t(outs), {});
    std::atomic<bool> stop{false};
    const unsigned block = request.blockFrames;
    std::thread device([&] {
        std::vector<float> out(size_t(block) * size_t(outs)), in(size_t(block) * size_t(ins));
        size_t t = 0;
        while (!stop.load(std::memory_order_acquire)) {
            // t counts the frames already run; once the limit is reached, the thread reports and
            // exits, and run() fails on its next poll.
            if (t >= failAfter_) {
                engine.reportError("simulated device: unplugged");
                return;
            }
            // Waiting for room makes this an ideal device: it never underruns or overflows.
            if (!engine.ready(block)) {
                std::this_thread::yield();
                continue;
            }
            for (unsigned f = 0; f < block; ++f)
                for (int c = 0; c < ins; ++c) {
                    // With a latency of 100 frames, frame 100 receives heard[c][0]; earlier
                    // frames, and frames past the end of the response, get zeros.
                    const size_t at = t + f;
                    in[size_t(f) * size_t(ins) + size_t(c)] =
                        at >= latency_ && at - latency_ < n ? heard[size_t(c)][at - latency_] : 0.0f;
                }
            engine.process(out.data(), in.data(), block, false);
            for (unsigned f = 0; f < block; ++f)
                for (int c = 0; c < outs; ++c)
                    if (t + f < n)
                        played_[size_t(c)].push_back(out[size_t(f) * size_t(outs) + size_t(c)]);
            t += block;
        }
    });
    res = engine.run();
    // Stopped only after run() returns, so the device keeps calling until the recording is
    // complete or the run has failed.
    stop.store(true, std::memory_order_release);
    device.join();
    return res;
}

} // namespace kx::acoustic
