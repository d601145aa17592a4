// Sound devices for measuring: listing them and running one duplex stream
// (output and input on one clock) that plays a multi-channel buffer on chosen
// output channels and records chosen input channels for as many frames, plus
// a tail. No widgets.
//
// The real-time side (DuplexEngine::process, called by the device's thread)
// never allocates, locks, logs or waits: samples pass through two SpscRings;
// the caller's thread fills and drains them. Nothing louder than the peak the
// caller accepted is ever played: a buffer above it is refused whole.
//
// Two implementations: RtAudioIo (acoustic/rtaudio_io.h, a real device) and
// SimulatedAudioIo here (a processing function with a fixed latency, for
// tests).
#pragma once

#include "acoustic/spsc_ring.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kx::acoustic {

struct AudioDeviceInfo {
    QString name;
    int inputChannels = 0;
    int outputChannels = 0;
    std::vector<double> rates;
    double preferredRate = 0;
    // Devices with the same clock name run on one sample clock (a card, a
    // sound server's timer); an empty name shares a clock with nothing.
    QString clock;
};

constexpr double kMinAcceptedPeakDbfs = -60.0, kMaxAcceptedPeakDbfs = 0.0;
constexpr size_t kMaxDuplexFrames = 96000ULL * 200; // as a WAV file may hold

struct DuplexRequest {
    QString outputDevice;
    QString inputDevice;
    double rate = 48000;
    std::vector<int> outputChannels;        // 0-based device channels; play[i] goes to outputChannels[i]
    std::vector<std::vector<float>> play;   // equal lengths
    std::vector<int> inputChannels;         // 0-based device channels to record
    size_t tailFrames = 0;                  // recorded after the last played frame
    double acceptedPeakDbfs = -6.0;         // nothing above this plays (-60 .. 0)
    unsigned blockFrames = 512;             // the device's period
    double stallSeconds = 3.0;              // no callback for this long: the device is gone
    size_t frames() const { return play.empty() ? 0 : play.front().size(); }
};

struct DuplexResult {
    bool ok = false;
    QString error;                              // why not, when !ok
    std::vector<std::vector<float>> recorded;   // per input channel, frames() + tailFrames
};

// Empty when the request can be played as it stands (devices aside), else
// what is wrong and where. Checks the accepted level, the samples' level
// (finite, at or below it), the channel lists, lengths and rate.
QString duplexRequestProblem(const DuplexRequest &r);
// Empty when the request's channels exist on the devices, else what is wrong.
QString deviceProblem(const DuplexRequest &r, const AudioDeviceInfo &output, const AudioDeviceInfo &input);

// Whether a run on these devices can give arrival times, with the refusal
// in English and Chinese when it cannot. Separate clocks drift apart, so
// only responses can be measured, unless a loopback channel (an output wired
// straight to an input) times the run.
struct TimeVerdict {
    bool timesMeasurable = true;
    QString english, chinese; // empty when measurable
};
TimeVerdict timeVerdict(const AudioDeviceInfo &output, const AudioDeviceInfo &input, bool loopback);

class AudioIo
{
public:
    virtual ~AudioIo() = default;
    // The devices, or empty with the reason in `why`.
    virtual std::vector<AudioDeviceInfo> devices(QString *why) = 0;
    // One duplex stream: refuses an invalid request before opening anything;
    // ok only when every frame was played and recorded without a gap.
    virtual DuplexResult runDuplex(const DuplexRequest &request) = 0;
};

// The two halves of one duplex stream: the device's thread calls process()
// once per period; the caller's thread calls run() to fill and drain the rings
// until the recording is complete, the device reports an error or stops
// calling.
class DuplexEngine
{
public:
    // `streamOutputs`/`streamInputs`: the channels the stream was opened with
    // (the highest chosen channel + 1). The request must be valid.
    DuplexEngine(const DuplexRequest &request, int streamOutputs, int streamInputs);

    // Real-time side: `out` gets frames x streamOutputs samples, `in` holds
    // frames x streamInputs (either may be null). `gap`: the device lost
    // samples in this period. No allocation, no lock, no wait.
    void process(float *out, const float *in, unsigned frames, bool gap) noexcept;
    // Any thread: the device failed. The first report is kept (no allocation).
    void reportError(const char *text) noexcept;

    // Caller's side: fills the output ring before the stream starts.
    void prime();
    // Until done; the result's recording is complete only when ok.
    DuplexResult run();

    size_t framesProcessed() const { return framesProcessed_.load(std::memory_order_acquire); }
    // True when the rings hold a period to play (or all was fed) and room for
    // a period recorded: an ideal device (the simulated one) waits for this.
    bool ready(unsigned frames) const;

private:
    void feed();
    DuplexRequest r_;
    int outs_, ins_;
    size_t total_;      // frames to play
    size_t recordTotal_; // frames to record
    SpscRing outRing_, inRing_;
    size_t fed_ = 0;    // frames written to the output ring (caller's side)
    std::vector<float> scratch_;
    std::atomic<size_t> framesProcessed_{0};
    std::atomic<bool> allFed_{false};
    std::atomic<bool> underrun_{false}, overflow_{false}, gap_{false};
    std::atomic<int> errorState_{0}; // 0 none, 1 being written, 2 written
    char errorText_[256] = {};
};

// A device in the process: what is played on its outputs goes through
// `process` (every output channel in, every input channel out, equal lengths)
// and comes back `latencyFrames` later. The stream runs through a
// DuplexEngine on a thread of its own, as a device's would.
class SimulatedAudioIo : public AudioIo
{
public:
    using Process = std::function<std::vector<std::vector<float>>(const std::vector<std::vector<float>> &outputs)>;
    SimulatedAudioIo(AudioDeviceInfo device, Process process, size_t latencyFrames);
    // The device vanishes after this many frames (tests of the failure path).
    void failAfter(size_t frames) { failAfter_ = frames; }

    std::vector<AudioDeviceInfo> devices(QString *why) override;
    DuplexResult runDuplex(const DuplexRequest &request) override;

    // What the last run really played on each device output (through the rings).
    const std::vector<std::vector<float>> &lastPlayed() const { return played_; }

private:
    AudioDeviceInfo device_;
    Process process_;
    size_t latency_;
    size_t failAfter_ = size_t(-1);
    std::vector<std::vector<float>> played_;
};

} // namespace kx::acoustic
