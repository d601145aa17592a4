/*
 * Runs the car's acoustics live between sound devices: each input channel of a capture device
 * stands for one matrix input of the machine, and its sound comes out on the first of two playback
 * channels as if heard by a microphone at one listening position of the car. rowResponses turns a
 * ParamImage into one impulse response per matrix input, and RowConvolver applies them block by
 * block with FFTs. The RtAudio callback only moves samples through two lock-free rings; a worker
 * thread convolves and adds noise, and a designer thread rebuilds the convolver whenever setImage
 * supplies a new image. The worker swaps that convolver in between blocks, carrying the old one's
 * input history over.
 */
#include "sim/audio_bridge.h"

#include "acoustic/rtaudio_io.h"
#include "acoustic/spectrum.h"
#include "acoustic/spsc_ring.h"
#include "sim/machine_audio.h"

#include <RtAudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace kx::sim {

namespace {
constexpr double kCutRatio = 1e-5;        // a response is cut where it fell 100 dB below its peak
constexpr int kMicChannels = 2;           // the microphone, and the loopback
} // namespace

// For each matrix input that drives at least one present speaker, an impulse is played through the
// machine and recorded at position p; the recording is then cut after its last sample still above
// kCutRatio of its peak. Rows that are not routed, or that record silence, stay empty, and
// RowConvolver skips them.
std::vector<std::vector<float>> rowResponses(const ParamImage &image, const Car &car, int p, double rate, int rows)
{
    const MachineAudio machine(image, rate);
    // Noise and the speakers' h2/h3 terms are zeroed so that the response stays a linear one; the
    // live noise is added later by the worker instead.
    Car quiet = car;
    quiet.snrDb = 0;
    for (auto &s : quiet.speakers)
        s.h2 = s.h3 = 0;
    // Room for the response to die away: at 48000 Hz this is 120000 samples after the impulse.
    const size_t tail = size_t(2.5 * rate);
    std::vector<std::vector<float>> out(static_cast<size_t>(rows));
    for (int r = 0; r < rows && r < kMatrixInputs; ++r) {
        bool routed = false;
        for (int c = 0; c < kChannels; ++c)
            routed = routed || (machine.gain(r, c) != 0.0 && quiet.speakers[size_t(c)].present);
        if (!routed)
            continue;
        // Only inputs 0..r are given, each one sample long, and only input r carries the unit
        // impulse.
        std::vector<std::vector<float>> in(size_t(r) + 1, std::vector<float>(1, 0.0f));
        in[size_t(r)][0] = 1.0f;
        const auto outputs = machine.process(in, tail);
        std::vector<float> h = recordAt(quiet, p, outputs, rate, 1);
        float peak = 0;
        for (float v : h)
            peak = std::max(peak, std::fabs(v));
        if (peak == 0)
            continue;
        size_t last = 0;
        for (size_t i = 0; i < h.size(); ++i)
            if (std::fabs(h[i]) > kCutRatio * peak)
                last = i;
        // Keeps samples 0..last, and always at least one sample; for example, if the last sample
        // above the threshold is at index 9999, the response is cut to 10000 samples.
        h.resize(std::min(h.size(), std::max<size_t>(last + 1, 1)));
        out[size_t(r)] = std::move(h);
    }
    return out;
}

// Uniformly partitioned overlap-save convolution: each response is split into block-sized pieces,
// and each piece is transformed zero-padded to 2*block points. For example, with a block of 256, a
// 1000-sample response gives four pieces (the last one holding 232 samples), each a 512-point FFT.
RowConvolver::RowConvolver(const std::vector<std::vector<float>> &responses, size_t block) : block_(block)
{
    const size_t n = 2 * block;
    parts_.resize(responses.size());
    history_.resize(responses.size());
    last_.assign(responses.size(), std::vector<double>(block, 0.0));
    // The number of history slots is the most pieces any row has (at least 1), and every row gets
    // that many, so the single ring index at_ serves all rows.
    size_t most = 1;
    for (size_t r = 0; r < responses.size(); ++r) {
        const auto &h = responses[r];
        for (size_t at = 0; at < h.size(); at += block)
            parts_[r].push_back(acoustic::realForward(h.data() + at, std::min(block, h.size() - at), n));
        most = std::max(most, parts_[r].size());
    }
    for (size_t r = 0; r < responses.size(); ++r)
        history_[r].assign(most, std::vector<std::complex<double>>(block + 1, 0.0));
}

// Copies the old convolver's last input block and its input spectra by age, so that slot p blocks
// back here holds what was p blocks back there. This lets the new responses start with a full
// overlap instead of a click. Nothing is copied when the block sizes differ. When the slot counts
// differ, only the newer min(mine, theirs) ages are copied.
void RowConvolver::adoptHistory(const RowConvolver &old)
{
    if (old.block_ != block_)
        return;
    const size_t mine = history_.empty() ? 0 : history_.front().size();
    const size_t theirs = old.history_.empty() ? 0 : old.history_.front().size();
    for (size_t r = 0; r < history_.size() && r < old.history_.size(); ++r) {
        last_[r] = old.last_[r];
        for (size_t p = 0; p < mine && p < theirs; ++p)
            history_[r][(at_ + mine - p) % mine] = old.history_[r][(old.at_ + theirs - p) % theirs];
    }
}

// Takes one block of input per row and writes one block of output. The current input spectrum goes
// into slot at_, and piece p of each response is multiplied with the spectrum from p blocks back.
// All rows are summed in the frequency domain, so only one inverse FFT is needed per block.
void RowConvolver::process(const std::vector<const float *> &rows, float *out)
{
    const size_t n = 2 * block_;
    const size_t slots = history_.empty() ? 1 : history_.front().size();
    at_ = (at_ + 1) % slots;
    acoustic::Spectrum sum(block_ + 1, 0.0);
    std::vector<double> frame(n);
    bool any = false;
    for (size_t r = 0; r < parts_.size() && r < rows.size(); ++r) {
        if (parts_[r].empty())
            continue;
        // Overlap-save: the previous block and this one.
        std::copy(last_[r].begin(), last_[r].end(), frame.begin());
        for (size_t i = 0; i < block_; ++i)
            frame[block_ + i] = rows[r][i];
        // The current block becomes the first half of the next call's frame.
        std::copy(frame.begin() + ptrdiff_t(block_), frame.end(), last_[r].begin());
        history_[r][at_] = acoustic::realForward(frame.data(), n, n);
        for (size_t p = 0; p < parts_[r].size(); ++p) {
            const auto &x = history_[r][(at_ + slots - p) % slots];
            const auto &h = parts_[r][p];
            for (size_t k = 0; k <= block_; ++k)
                sum[k] += x[k] * h[k];
        }
        any = true;
    }
    if (!any) {
        std::fill(out, out + block_, 0.0f);
        return;
    }
    // The first half of the inverse transform is wrapped-around convolution; only the second half,
    // block_ samples, is valid output.
    const std::vector<double> y = acoustic::realInverse(sum, n);
    for (size_t i = 0; i < block_; ++i)
        out[i] = float(y[block_ + i]);
}

// Shared by the audio callback, the worker and the designer. The counters and flags are atomics,
// and fresh hands a finished convolver from the designer to the worker without a lock.
struct AudioBridge::State {
    BridgeOptions options;
    Car car;
    int inChannels = 0;
    std::unique_ptr<acoustic::SpscRing> in, out;
    std::unique_ptr<RtAudio> rt;
    std::atomic<long> underruns{0}, overflows{0}, deviceGaps{0};
    std::atomic<size_t> frames{0};
    std::atomic<bool> primed{false}, stopping{false};
    // 0 means no error, 1 means the text is being written, and 2 means it is ready; readers trust
    // errorText only after an acquire load sees 2.
    std::atomic<int> errorState{0};
    char errorText[256] = {};
    std::atomic<RowConvolver *> fresh{nullptr};
    std::unique_ptr<RowConvolver> current; // the worker's
    std::thread worker, designer;
    std::mutex designMutex;
    std::condition_variable designWake;
    std::optional<ParamImage> designNext;
    QString description;

    // Only the first error is kept: a second caller loses the compare-exchange. Because errorText
    // starts zeroed and its last byte is never written, the text stays terminated.
    void reportError(const char *text) noexcept
    {
        int expected = 0;
        if (!errorState.compare_exchange_strong(expected, 1))
            return;
        std::strncpy(errorText, text, sizeof errorText - 1);
        errorState.store(2, std::memory_order_release);
    }
    void work();
    void design();
};

namespace {
// The error callback has no user pointer, so it finds the running bridge here. The pointer is set
// before the stream is opened and cleared only after the stream is closed and the threads are
// joined.
std::atomic<AudioBridge::State *> g_bridge{nullptr};

void onBridgeError(RtAudioError::Type type, const std::string &text)
{
    if (type == RtAudioError::DEBUG_WARNING)
        return;
    if (AudioBridge::State *s = g_bridge.load(std::memory_order_acquire))
        s->reportError(text.c_str());
}

// Real time: the console's sound into one ring, the microphone's out of the
// other. Nothing else.
int onBridgeAudio(void *outBuf, void *inBuf, unsigned int frames, double, RtAudioStreamStatus status, void *user)
{
    auto *s = static_cast<AudioBridge::State *>(user);
    // A nonzero status means the device reported an overflow or underflow of its own; these are
    // counted as gaps.
    if (status)
        s->deviceGaps.fetch_add(1, std::memory_order_relaxed);
    const size_t want = size_t(frames) * size_t(s->inChannels);
    // Input arrives interleaved, inChannels floats per frame. If the ring is full, the part that
    // does not fit is dropped and counted as an overflow.
    if (inBuf && s->in->write(static_cast<const float *>(inBuf), want) < want)
        s->overflows.fetch_add(1, std::memory_order_relaxed);
    if (outBuf) {
        float *o = static_cast<float *>(outBuf);
        const size_t need = size_t(frames) * kMicChannels;
        const size_t got = s->out->read(o, need);
        // When the worker has not kept up, the rest of the output is padded with silence and
        // counted as an underrun.
        if (got < need) {
            std::fill(o + got, o + need, 0.0f);
            s->underruns.fetch_add(1, std::memory_order_relaxed);
        }
    }
    s->frames.fetch_add(frames, std::memory_order_relaxed);
    // A nonzero return asks RtAudio to end the stream once stop() has been requested.
    return s->stopping.load(std::memory_order_relaxed) ? 1 : 0;
}
} // namespace

void AudioBridge::State::work()
{
    const size_t B = options.block;
    const int C = inChannels;
    std::vector<float> inBlock(B * size_t(C)), outBlock(B * kMicChannels), mic(B);
    // Input channels beyond kMatrixInputs are not fed to the machine, although one of them may
    // still serve as the loopback.
    const int rows = std::min(C, int(kMatrixInputs));
    std::vector<std::vector<float>> rowData(size_t(rows), std::vector<float>(B, 0.0f));
    std::vector<const float *> rowPtr;
    for (auto &r : rowData)
        rowPtr.push_back(r.data());
    // An explicit negative noiseDbfs wins. Otherwise the car's SNR is placed below -20 dBFS: for
    // example, snrDb 40 gives -60 dBFS, an rms of 0.001.
    double noiseRms = 0;
    if (options.noiseDbfs < 0)
        noiseRms = std::pow(10.0, options.noiseDbfs / 20.0);
    else if (car.snrDb > 0)
        noiseRms = std::pow(10.0, (-20.0 - car.snrDb) / 20.0);
    std::mt19937 gen(options.seed);
    std::normal_distribution<float> noise(0.0f, float(noiseRms));
    // loopbackChannel is counted from 1; 0 gives -1, which means there is no loopback.
    const int loop = options.loopbackChannel - 1;
    while (!stopping.load(std::memory_order_acquire)) {
        // The worker polls until a whole block is available, so stopping is noticed within about 1
        // ms even when no input arrives.
        if (in->readable() < inBlock.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        in->read(inBlock.data(), inBlock.size());
        // Swapping only here, between blocks, means the convolver is never replaced in the middle
        // of a block; the replaced one is freed by reset.
        if (RowConvolver *f = fresh.exchange(nullptr, std::memory_order_acq_rel)) {
            f->adoptHistory(*current);
            current.reset(f);
        }
        for (int r = 0; r < rows; ++r)
            for (size_t i = 0; i < B; ++i)
                rowData[size_t(r)][i] = r == loop ? 0.0f : inBlock[i * size_t(C) + size_t(r)];
        current->process(rowPtr, mic.data());
        for (size_t i = 0; i < B; ++i) {
            outBlock[i * kMicChannels] = mic[i] + (noiseRms > 0 ? noise(gen) : 0.0f);
            outBlock[i * kMicChannels + 1] = loop >= 0 ? inBlock[i * size_t(C) + size_t(loop)] : 0.0f;
        }
        if (out->write(outBlock.data(), outBlock.size()) < outBlock.size())
            overflows.fetch_add(1, std::memory_order_relaxed);
    }
}

void AudioBridge::State::design()
{
    for (;;) {
        ParamImage image;
        {
            std::unique_lock<std::mutex> lock(designMutex);
            // setImage overwrites designNext, so images sent while a design is running collapse
            // into the latest one.
            designWake.wait(lock, [this] { return stopping.load() || designNext.has_value(); });
            if (stopping.load())
                return;
            image = *designNext;
            designNext.reset();
        }
        auto conv = std::make_unique<RowConvolver>(
            rowResponses(image, car, options.position, options.rate, std::min(inChannels, int(kMatrixInputs))),
            options.block);
        delete fresh.exchange(conv.release(), std::memory_order_acq_rel); // one not yet taken is stale
    }
}

AudioBridge::AudioBridge() : s_(std::make_unique<State>()) {}

AudioBridge::~AudioBridge() { stop(); }

bool AudioBridge::start(const BridgeOptions &o, const Car &car, const ParamImage &image, QString *why)
{
    State &s = *s_;
    s.options = o;
    s.car = car;
    // The position is checked before any device is touched; the message counts positions from 1.
    if (o.position < 0 || o.position >= int(car.positions.size())) {
        *why = QStringLiteral("the car has no microphone position %1").arg(o.position + 1);
        return false;
    }
    try {
        s.rt = std::make_unique<RtAudio>(RtAudio::LINUX_PULSE);
        s.rt->showWarnings(false);
        std::vector<acoustic::AudioDeviceInfo> list;
        std::vector<unsigned> ids;
        // Only probed devices are offered. ids maps the position found in list back to RtAudio's
        // own device number.
        for (unsigned i = 0; i < s.rt->getDeviceCount(); ++i) {
            const RtAudio::DeviceInfo d = s.rt->getDeviceInfo(i);
            if (!d.probed)
                continue;
            acoustic::AudioDeviceInfo info;
            info.name = QString::fromStdString(d.name);
            info.inputChannels = int(d.inputChannels);
            info.outputChannels = int(d.outputChannels);
            list.push_back(info);
            ids.push_back(i);
        }
        acoustic::AudioDeviceInfo inDev, outDev;
        int inAt = -1, outAt = -1;
        if (!acoustic::RtAudioIo::findDevice(list, o.inputDevice, &inDev, &inAt, why) ||
            !acoustic::RtAudioIo::findDevice(list, o.outputDevice, &outDev, &outAt, why))
            return false;
        // 0 (or less) asks for all of the input device's channels.
        s.inChannels = o.inputChannels > 0 ? o.inputChannels : inDev.inputChannels;
        if (s.inChannels < 1 || s.inChannels > inDev.inputChannels) {
            *why = QStringLiteral("%1: %2 input channels asked for, it has %3")
                       .arg(inDev.name)
                       .arg(s.inChannels)
                       .arg(inDev.inputChannels);
            return false;
        }
        if (outDev.outputChannels < kMicChannels) {
            *why = QStringLiteral("%1: %2 output channels, 2 needed (the microphone and the loopback)")
                       .arg(outDev.name)
                       .arg(outDev.outputChannels);
            return false;
        }
        if (o.loopbackChannel < 0 || o.loopbackChannel > s.inChannels) {
            *why = QStringLiteral("loopback channel %1: not one of the %2 input channels")
                       .arg(o.loopbackChannel)
                       .arg(s.inChannels);
            return false;
        }
        s.current = std::make_unique<RowConvolver>(
            rowResponses(image, car, o.position, o.rate, std::min(s.inChannels, int(kMatrixInputs))), o.block);
        // Each ring holds one second of frames; for example, at 48000 Hz with 8 inputs the input
        // ring holds 384000 floats.
        const size_t ringFrames = size_t(o.rate); // a second each way
        s.in = std::make_unique<acoustic::SpscRing>(ringFrames * size_t(s.inChannels));
        s.out = std::make_unique<acoustic::SpscRing>(ringFrames * kMicChannels);
        // The silence put ahead of the first output is the bridge's whole added delay. latencyMs
        // reports it: a block of 256 and 4 prime blocks at 48000 Hz give about 21.33 ms.
        const std::vector<float> silence(size_t(o.block) * o.primeBlocks * kMicChannels, 0.0f);
        s.out->write(silence.data(), silence.size());

        RtAudio::StreamParameters op, ip;
        op.deviceId = ids[size_t(outAt)];
        op.nChannels = kMicChannels;
        ip.deviceId = ids[size_t(inAt)];
        ip.nChannels = unsigned(s.inChannels);
        RtAudio::StreamOptions options;
        options.streamName = "kestrix-sim";
        unsigned frames = o.block;
        // Published before openStream, because RtAudio may report errors while it opens the
        // stream.
        g_bridge.store(&s, std::memory_order_release);
        s.rt->openStream(&op, &ip, RTAUDIO_FLOAT32, unsigned(o.rate), &frames, &onBridgeAudio, &s, &options,
                         &onBridgeError);
        s.description = QStringLiteral("%1 (%2 channels) -> machine -> %3 at %4 -> %5, %6 ms late, through RtAudio "
                                       "(PulseAudio)")
                            .arg(inDev.name)
                            .arg(s.inChannels)
                            .arg(car.name.isEmpty() ? QStringLiteral("the car") : car.name)
                            .arg(car.positions[size_t(o.position)].name)
                            .arg(outDev.name)
                            .arg(latencyMs(), 0, 'f', 2);
        // Both threads start before the stream, so the worker is already waiting when the first
        // input block arrives.
        s.worker = std::thread([&s] { s.work(); });
        s.designer = std::thread([&s] { s.design(); });
        s.rt->startStream();
    } catch (const RtAudioError &e) {
        *why = QStringLiteral("PulseAudio: %1").arg(QString::fromStdString(e.getMessage()));
        // Undoes whatever was started: the stream, the threads and g_bridge.
        stop();
        return false;
    }
    return true;
}

void AudioBridge::setImage(const ParamImage &image)
{
    {
        std::lock_guard<std::mutex> lock(s_->designMutex);
        s_->designNext = image;
    }
    s_->designWake.notify_one();
}

// Can be called more than once, and is also called by the destructor. The stream is aborted rather
// than drained, and the threads are joined only after it has closed.
void AudioBridge::stop()
{
    State &s = *s_;
    s.stopping.store(true);
    s.designWake.notify_all();
    if (s.rt) {
        try {
            if (s.rt->isStreamRunning())
                s.rt->abortStream();
            if (s.rt->isStreamOpen())
                s.rt->closeStream();
        } catch (const RtAudioError &) {
        }
    }
    if (s.worker.joinable())
        s.worker.join();
    if (s.designer.joinable())
        s.designer.join();
    g_bridge.store(nullptr, std::memory_order_release);
    // Frees a convolver that the designer finished but the worker never took.
    delete s.fresh.exchange(nullptr);
    s.rt.reset();
}

QString AudioBridge::error() const
{
    return s_->errorState.load(std::memory_order_acquire) == 2 ? QString::fromLocal8Bit(s_->errorText) : QString();
}
bool AudioBridge::failed() const { return s_->errorState.load(std::memory_order_acquire) == 2; }
long AudioBridge::underruns() const { return s_->underruns.load(); }
// Ring overflows and device-reported gaps are returned together as one count.
long AudioBridge::overflows() const { return s_->overflows.load() + s_->deviceGaps.load(); }
size_t AudioBridge::framesProcessed() const { return s_->frames.load(); }
double AudioBridge::latencyMs() const
{
    // The delay from the primed silence alone, in milliseconds: block × primeBlocks / rate × 1000.
    return double(s_->options.block) * s_->options.primeBlocks / s_->options.rate * 1000.0;
}
QString AudioBridge::description() const { return s_->description; }

} // namespace kx::sim
