/*
 * Runs a car measurement as a state machine on the object's thread, with one worker thread per
 * sweep. start() checks the plan and the link, captures the image and each channel's settings, and
 * engages the guard. next() then solos each planned channel in turn and arms settle_, whose
 * timeout calls sweep(). sweep() plays and records on the worker and queues the result back to
 * swept(), which stores it and calls next() again. After each position's channels the guard is
 * silenced and positionWanted is emitted until continueAtNextPosition() resumes. Every ending goes
 * through stop() and finish(), which join the worker, restore the guard and emit notice and
 * finished, while linkWatch_ checks the link every 100 ms.
 */
#include "carmeasure/car_run.h"

#include "model/encodings.h"
#include "model/field_table.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace kx::carmeasure {

using fields::FieldId;
using fields::FieldRef;

// Linear search by output channel; returns null for a channel the run did not measure.
const ChannelOutcome *CarResult::find(int c) const
{
    for (const ChannelOutcome &o : channels)
        if (o.channel == c)
            return &o;
    return nullptr;
}

// Shared between the worker lambda and the queued call to swept(). swept() reads the fields in the
// order error, clipped, silent, problem, and only then uses result.
struct CarRun::SweepOutput {
    QString error;      // the device's
    bool clipped = false;
    bool silent = false;
    // The value used when the recording's peak is zero.
    double peakDbfs = -300.0;
    QString problem;    // the recording cannot be analysed
    acoustic::ChannelResult result;
};

CarRun::CarRun(ConsoleCore &core, acoustic::AudioIo &io, CarPlan plan, QObject *parent)
    : QObject(parent), core_(core), io_(io), plan_(std::move(plan)), guard_(core)
{
    // Registering Ending lets finished(Ending) travel through queued connections.
    qRegisterMetaType<kx::carmeasure::CarRun::Ending>();
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, &CarRun::sweep);
    linkWatch_.setInterval(100);
    connect(&linkWatch_, &QTimer::timeout, this, &CarRun::watchLink);
}

// Unlike stop(), the destructor does not return early while a sweep runs. It sets cancelled_ so
// the worker skips analysis, waits for the worker, then restores the guard. It emits notice but
// not finished.
CarRun::~CarRun()
{
    if (!running())
        return;
    ending_ = Ending::Destroyed;
    notice_ = {QStringLiteral("The measurement was closed before it ended: no result; the machine's mutes, source and master are as before."),
               QStringLiteral("测量未完成即被关闭：没有结果；设备的静音、音源和总音量已恢复原样。")};
    cancelled_ = true;
    settle_.stop();
    linkWatch_.stop();
    guard_.silence();
    joinWorker();
    // On a failed restore the closing notice is replaced by the restore advice.
    if (!guard_.restore())
        notice_ = restoreAdvice(guard_.snapshot());
    state_ = State::Done;
    emit notice(notice_.english, notice_.chinese);
}

bool CarRun::start()
{
    // A run starts once: after Done, state_ is no longer Idle, so start() returns false.
    if (state_ != State::Idle)
        return false;
    Words why = planProblem(core_.store, plan_);
    // The link is checked only when the plan has no problem, so plan problems are reported first.
    if (why.empty() && !guard_.linkUp())
        why = {QStringLiteral("The machine is not connected: nothing was measured."), QStringLiteral("设备未联机：没有测量。")};
    // A refusal emits notice and finished before start() returns false.
    if (!why.empty()) {
        ending_ = Ending::Refused;
        notice_ = why;
        state_ = State::Done;
        emit notice(why.english, why.chinese);
        emit finished(ending_);
        return false;
    }
    sweep_ = acoustic::makeSweep(plan_.sweep);
    result_ = {};
    result_.plan = plan_;
    // The image is copied at start, so the measurement is taken against the settings as they were
    // when measuring began.
    result_.imageAtMeasuring = core_.store.Param_Image;
    for (int c : plan_.channels) {
        ChannelOutcome o;
        o.channel = c;
        o.role = fields::read(core_.store, FieldRef(FieldId::Output_Role, c));
        o.delaySteps = fields::read(core_.store, FieldRef(FieldId::CH_Delay, c));
        o.volume = fields::read(core_.store, FieldRef(FieldId::CH_Volume, c));
        o.phase = fields::read(core_.store, FieldRef(FieldId::CH_Phase, c));
        result_.channels.push_back(o);
    }
    // Grid of positions by channels that swept() fills at [position_][index_].
    perPosition_.assign(size_t(plan_.positions), std::vector<acoustic::ChannelResult>(plan_.channels.size()));
    position_ = index_ = 0;
    guard_.engage(plan_.source, plan_.masterCap);
    linkWatch_.start();
    next();
    return true;
}

void CarRun::cancel()
{
    if (!running())
        return;
    stop(Ending::Cancelled, {QStringLiteral("The measurement was cancelled: no result; the machine's mutes, source and master are as before."),
                             QStringLiteral("测量已取消：没有结果；设备的静音、音源和总音量已恢复原样。")});
}

void CarRun::continueAtNextPosition()
{
    // Has no effect unless the run is waiting for the user to move the microphone.
    if (state_ == State::WaitingPosition)
        next();
}

void CarRun::watchLink()
{
    // Does nothing once an ending is chosen, so a lost link cannot replace an earlier ending.
    if (running() && ending_ == Ending::None && !guard_.linkUp())
        stop(Ending::LinkLost, restoreAdvice(guard_.snapshot()));
}

void CarRun::next()
{
    if (ending_ != Ending::None)
        return;
    // An index past the last channel closes the current position.
    if (index_ >= int(plan_.channels.size())) {
        index_ = 0;
        ++position_;
        guard_.silence();
        if (position_ < plan_.positions) {
            state_ = State::WaitingPosition;
            emit positionWanted(position_);
            return;
        }
        // Every position done: the result.
        std::vector<acoustic::RunResult> runs;
        // Each position becomes one RunResult so combinePositions can merge them.
        for (const auto &pos : perPosition_) {
            acoustic::RunResult r;
            r.rate = plan_.sweep.rate;
            r.channels = pos;
            runs.push_back(r);
        }
        // The combined result gives level, pass band and the room measurement. Arrival, polarity,
        // SNR and THD come from the first position only.
        const acoustic::RunResult all = acoustic::combinePositions(runs);
        for (size_t i = 0; i < result_.channels.size(); ++i) {
            ChannelOutcome &o = result_.channels[i];
            const acoustic::ChannelResult &m = all.channels[i];
            const acoustic::ChannelResult &main = perPosition_[0][i];
            o.sound = main.sound;
            o.noSound = !main.sound;
            o.arrivalMs = main.arrivalMs;
            o.arrivalCm = main.arrivalMs / kMsPerDelayStep;
            o.polarity = main.polarity;
            o.snrDb = main.snrDb;
            o.thdPercent = main.thdPercent;
            o.levelDb = m.levelDb;
            o.passLowHz = m.passLowHz;
            o.passHighHz = m.passHighHz;
            // A subwoofer's arrival is always marked uncertain.
            o.arrivalUncertain = isSubRole(o.role) || main.broadPeak;
            o.measurement = measure::takeMeasurement(m.room.curve(), measure::MeasuredWith::AsSet, result_.imageAtMeasuring, o.channel);
            for (const auto &pos : perPosition_)
                o.positions.push_back(pos[i]);
        }
        // A channel with polarity -1 is marked opposite to the first channel with polarity 1 that
        // is its mirror or a crossover partner. Example: role 1 at -1 next to role 2 at 1 in the
        // same group is marked opposite to role 2's channel.
        for (ChannelOutcome &o : result_.channels) {
            if (o.polarity != -1)
                continue;
            for (const ChannelOutcome &p : result_.channels)
                if (p.polarity == 1 && (p.role == mirrorRole(o.role) || crossesOver(o.role, p.role))) {
                    o.polarityOpposite = true;
                    o.oppositeTo = p.channel;
                    break;
                }
        }
        result_.complete = true;
        ending_ = Ending::Finished;
        finish();
        return;
    }
    const int c = plan_.channels[size_t(index_)];
    // The channel's safety again, as it is set now.
    const SafetyRefusal unsafe = safetyRefusal(core_.store, c);
    // A refusal here ends the whole run, and finish() then discards every channel already
    // measured.
    if (unsafe.refused()) {
        stop(Ending::Refused, unsafe.words);
        return;
    }
    // A failed solo is treated as a lost link.
    if (!guard_.solo(c)) {
        stop(Ending::LinkLost, restoreAdvice(guard_.snapshot()));
        return;
    }
    state_ = State::Settling;
    // Steps done so far out of all steps: with 3 channels and 2 positions, position 1 and index 2
    // report step 5 of 6.
    emit progress(c, position_, position_ * int(plan_.channels.size()) + index_,
                  plan_.positions * int(plan_.channels.size()));
    settle_.start(plan_.settleMs);
}

void CarRun::sweep()
{
    // Drops a stale settle timeout that fires after stop() or outside Settling.
    if (ending_ != Ending::None || state_ != State::Settling)
        return;
    if (!guard_.linkUp()) {
        stop(Ending::LinkLost, restoreAdvice(guard_.snapshot()));
        return;
    }
    const int c = plan_.channels[size_t(index_)];
    // Slots connected to sweepStarting may stop or destroy the run, so the guarded pointer and the
    // ending are checked after the emit.
    QPointer<CarRun> self(this);
    emit sweepStarting(c, position_);
    if (!self || ending_ != Ending::None)
        return;
    state_ = State::Sweeping;

    acoustic::DuplexRequest r;
    r.outputDevice = plan_.outputDevice;
    r.inputDevice = plan_.inputDevice;
    r.rate = plan_.sweep.rate;
    r.acceptedPeakDbfs = plan_.acceptedPeakDbfs;
    r.outputChannels = plan_.deviceOutputs;
    // The sweep is converted to float once and copied to every device output.
    std::vector<float> x(sweep_.samples.size());
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(sweep_.samples[i]);
    r.play.assign(plan_.deviceOutputs.size(), x);
    r.inputChannels = {plan_.microphoneInput};
    // At 48000 Hz, a 0.5 s gap gives 24000 tail frames. The spacing is then (samples + tail) /
    // rate seconds.
    r.tailFrames = size_t(std::lround(plan_.gapSeconds * plan_.sweep.rate));
    const double spacing = double(x.size() + r.tailFrames) / plan_.sweep.rate;
    // Half the gap, capped at 300 ms: a gap of 0.5 s gives 250, a gap of 1 s gives 300.
    const double roomMs = std::min(300.0, plan_.gapSeconds * 1000.0 * 0.5);

    auto out = std::make_shared<SweepOutput>();
    // Assigning to a std::thread that is still joinable terminates the program, so any earlier
    // worker is joined first.
    joinWorker();
    worker_ = std::thread([this, r = std::move(r), out, spacing, roomMs] {
        const acoustic::DuplexResult d = io_.runDuplex(r);
        // With cancelled_ set the analysis is skipped, but the output is still posted so swept()
        // can finish the run.
        if (!d.ok || d.recorded.empty()) {
            out->error = d.error.isEmpty() ? QStringLiteral("the device gave no recording") : d.error;
        } else if (!cancelled_) {
            const std::vector<float> &rec = d.recorded.front();
            double peak = 0.0;
            bool finite = true;
            // The first sample that is not finite stops the scan, and the recording is reported as
            // an error.
            for (float v : rec) {
                if (!std::isfinite(v)) {
                    finite = false;
                    break;
                }
                peak = std::max(peak, double(std::fabs(v)));
            }
            // Example: a peak of 0.5 gives about -6.0 dBFS.
            out->peakDbfs = peak > 0 ? 20.0 * std::log10(peak) : -300.0;
            if (!finite)
                out->error = QStringLiteral("the device gave samples that are not numbers");
            else if (peak >= acoustic::kClipLevel)
                out->clipped = true;
            else if (out->peakDbfs < acoustic::kSilentPeakDbfs)
                out->silent = true;
            else {
                acoustic::RunLayout layout;
                layout.channels = 1;
                layout.spacing = spacing;
                // The recording is checked before analysis, and analysis runs only if the check
                // found nothing.
                out->problem = acoustic::recordingProblem(rec.data(), rec.size(), sweep_.rate(), sweep_, layout);
                if (out->problem.isEmpty()) {
                    acoustic::AnalysisOptions options;
                    options.roomMs = roomMs;
                    const acoustic::RunResult run = acoustic::analyseRun(rec.data(), rec.size(), sweep_, layout, options);
                    if (run.channels.size() == 1)
                        out->result = run.channels.front();
                    else
                        out->problem = QStringLiteral("the analysis gave no channel");
                }
            }
        }
        // Hands the output back to the object's thread through the event loop.
        QMetaObject::invokeMethod(this, [this, out] { swept(out); }, Qt::QueuedConnection);
    });
}

void CarRun::swept(std::shared_ptr<SweepOutput> out)
{
    // The worker has already posted this call, so joining waits at most for its return.
    joinWorker();
    state_ = State::Between;
    // A stop during the sweep deferred its finish to here.
    if (ending_ != Ending::None) {
        finish();
        return;
    }
    const int c = plan_.channels[size_t(index_)];
    // The position is named, 1-based, only when there is more than one.
    const QString at = plan_.positions > 1 ? QStringLiteral(" at position %1").arg(position_ + 1) : QString();
    const QString atCn = plan_.positions > 1 ? QStringLiteral("（位置 %1）").arg(position_ + 1) : QString();
    if (!out->error.isEmpty()) {
        stop(Ending::DeviceError, {QStringLiteral("The sound device failed while CH%1 played%2: %3. No result.").arg(c + 1).arg(at, out->error),
                                   QStringLiteral("通道%1 播放时声卡出错%2：%3。没有结果。").arg(c + 1).arg(atCn, out->error)});
        return;
    }
    if (out->clipped) {
        stop(Ending::Clipping, {QStringLiteral("The microphone clipped while CH%1 played%2: lower the input gain or the level. No result.").arg(c + 1).arg(at),
                                QStringLiteral("通道%1 播放时话筒削波%2：请降低输入增益或电平。没有结果。").arg(c + 1).arg(atCn)});
        return;
    }
    if (out->silent) {
        stop(Ending::SilentMicrophone,
             {QStringLiteral("The microphone is silent (peak %1 dBFS) while CH%2 played%3: check its cable and power. No result.")
                  .arg(out->peakDbfs, 0, 'f', 0)
                  .arg(c + 1)
                  .arg(at),
              QStringLiteral("通道%2 播放时话筒无声（峰值 %1 dBFS）%3：请检查话筒线和供电。没有结果。")
                  .arg(out->peakDbfs, 0, 'f', 0)
                  .arg(c + 1)
                  .arg(atCn)});
        return;
    }
    if (!out->problem.isEmpty()) {
        stop(Ending::DeviceError, {QStringLiteral("CH%1's recording%2 cannot be analysed: %3. No result.").arg(c + 1).arg(at, out->problem),
                                   QStringLiteral("通道%1 的录音%2无法分析：%3。没有结果。").arg(c + 1).arg(atCn, out->problem)});
        return;
    }
    // The stored result carries the 1-based channel number.
    perPosition_[size_t(position_)][size_t(index_)] = out->result;
    perPosition_[size_t(position_)][size_t(index_)].channel = c + 1;
    emit channelMeasured(c, position_);
    ++index_;
    next();
}

void CarRun::stop(Ending ending, const Words &words)
{
    // The first ending wins; later stop() calls, or calls when no run is active, are ignored.
    if (ending_ != Ending::None || !running())
        return;
    ending_ = ending;
    notice_ = words;
    cancelled_ = true;
    settle_.stop();
    guard_.silence();
    // While sweeping, the worker still holds the device, so finishing waits for swept().
    if (state_ == State::Sweeping)
        return; // swept() finishes once the device's stream has ended
    finish();
}

void CarRun::finish()
{
    joinWorker();
    linkWatch_.stop();
    settle_.stop();
    // Restore advice is appended unless the ending is LinkLost, whose notice already is that
    // advice.
    if (!guard_.restore() && ending_ != Ending::LinkLost) {
        const Words advice = restoreAdvice(guard_.snapshot());
        notice_.english += QLatin1Char(' ') + advice.english;
        notice_.chinese += advice.chinese;
    }
    state_ = State::Done;
    // No partial result survives any ending other than Finished.
    if (ending_ != Ending::Finished)
        result_ = {};
    if (!notice_.empty())
        emit notice(notice_.english, notice_.chinese);
    emit finished(ending_);
}

void CarRun::joinWorker()
{
    // Waits for the current worker's device call and analysis to return.
    if (worker_.joinable())
        worker_.join();
}

} // namespace kx::carmeasure
