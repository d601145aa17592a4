/*
 * Emulates the machine's side of the protocol on top of a PtyLink. Bytes from the link reach
 * onBytes, which feeds FrameParser and passes each payload to handle(). handle() checks the exact
 * length against kShapes, may lose write commands, and dispatches to handleWrite, which changes
 * the live image, the scenes and the password, or to handleRead, which builds reports. Every
 * report goes through report(), which numbers it, applies drop, corruption, garbage and
 * duplicates, and either sends it or queues it in delayed_ so reports leave in order. rng_ drives
 * report faults and lossRng_ drives command losses; both are seeded from one seed.
 */
#include "sim/simulated_machine.h"

#include "link/protocol.h"
#include "sim/machine_bytes.h"
#include "sim/pty_link.h"

#include <cstring>

namespace kx {

using namespace proto;
using namespace sim::bytes;

namespace {

// SystemReset resets the image only when its argument byte equals this value; any other value
// makes the command ignored.
constexpr uint8_t kSystemResetArg = 0x01;
// The command losses draw from a sequence of their own, so that they depend
// on the seed and the frames alone, not on the reports in between.
constexpr quint32 kLossSeedMix = 0x9E3779B9u;

// Payload length of each command, byte 0 and code included. A frame of any
// other length for a known code is ignored.
struct CommandShape {
    uint8_t kind;
    uint8_t code;
    int length;
};
// Lengths are matched exactly. For example, ChannelVolume is 5 bytes: kind, code, channel, and a
// 16-bit little-endian value at bytes 3 and 4.
constexpr CommandShape kShapes[] = {
    {kWrite, SystemReset, 3},     {kWrite, SourceSelect, 3},      {kWrite, InputGain, 5},
    {kWrite, ChannelVolume, 5},   {kWrite, ChannelMute, 4},       {kWrite, Hpf, 8},
    {kWrite, Lpf, 8},             {kWrite, EqBand, 9},            {kWrite, ChannelDelay, 5},
    {kWrite, ChannelPhase, 4},    {kWrite, EqBypass, 4},          {kWrite, MatrixPoint, 6},
    {kWrite, MasterVolume, 4},    {kWrite, SceneSave, 19},        {kWrite, SceneRecall, 3},
    {kWrite, SceneDelete, 3},     {kWrite, NoiseGate, 4},         {kWrite, StoredBlock, 132},
    {kWrite, OutputRoles, 12},    {kWrite, InputPhase, 10},       {kWrite, LiveBlock, 131},
    {kWrite, HighShelf, 6},       {kWrite, LowShelf, 6},          {kWrite, MixVolume, 4},
    {kWrite, MixStep, 3},         {kWrite, InputSensitivity, 9},  {kWrite, FactoryReset, 3},
    {kWrite, FirmwareFrame, 516}, {kWrite, AutoSourceSwitch, 3},  {kRead, SceneNames, 2},
    {kRead, StoredBlock, 4},      {kRead, Identity, 2},           {kRead, LiveBlock, 3},
    {kRead, SyncBlock, 3},
};

// Unknown kind and code pairs give -1, which no payload size equals, so handle() counts them as
// ignored.
int expectedLength(uint8_t kind, uint8_t code)
{
    for (const CommandShape &s : kShapes)
        if (s.kind == kind && s.code == code)
            return s.length;
    return -1;
}


struct FailureModeEntry {
    SimulatedMachine::FailureMode mode;
    const char *name;
};
// Maps each failure mode to its command-line name; None comes first and is the entry that "none"
// selects.
constexpr FailureModeEntry kFailureModes[] = {
    {SimulatedMachine::FailureMode::None, "none"},
    {SimulatedMachine::FailureMode::FirstRequestUnanswered, "first-request-unanswered"},
    {SimulatedMachine::FailureMode::NeverAnswered, "never-answered"},
    {SimulatedMachine::FailureMode::WrongBlock, "wrong-block"},
    {SimulatedMachine::FailureMode::DuplicateReport, "duplicate-report"},
    {SimulatedMachine::FailureMode::GarbageBetweenReports, "garbage-between-reports"},
};

} // namespace

// None is skipped, so the list holds only the modes that change behaviour.
QList<SimulatedMachine::FailureMode> SimulatedMachine::failureModes()
{
    QList<FailureMode> modes;
    for (const FailureModeEntry &e : kFailureModes)
        if (e.mode != FailureMode::None)
            modes.append(e.mode);
    return modes;
}

// A mode missing from the table gives an empty string.
QString SimulatedMachine::failureModeName(FailureMode mode)
{
    for (const FailureModeEntry &e : kFailureModes)
        if (e.mode == mode)
            return QString::fromLatin1(e.name);
    return QString();
}

bool SimulatedMachine::failureModeFromName(const QString &name, FailureMode *mode)
{
    for (const FailureModeEntry &e : kFailureModes) {
        if (name == QLatin1String(e.name)) {
            *mode = e.mode;
            return true;
        }
    }
    return false;
}

QByteArray SimulatedMachine::garbageBytes()
{
    // A stray start byte with a console type, a lone report type, an end byte
    // and line noise. The report parser consumes FA A2 as a pair and skips the
    // rest while looking for the next 0xFA.
    static const char kNoise[] = {char(0x00), char(0x55), char(0xF5), char(0xFA),
                                  char(0xA2), char(0x2A), char(0x13), char(0xFF)};
    return QByteArray(kNoise, sizeof kNoise);
}

SimulatedMachine::SimulatedMachine(QObject *parent)
    : QObject(parent), link_(new sim::PtyLink(this)), rng_(1), lossRng_(1 ^ kLossSeedMix)
{
    // The password starts as kPasswordNeverSet until setPassword or a factory reset changes it.
    std::memcpy(password_.data(), kPasswordNeverSet, password_.size());
    loadDemoState();
    clock_.start();
    delayTimer_.setSingleShot(true);
    delayTimer_.setTimerType(Qt::PreciseTimer);
    connect(&delayTimer_, &QTimer::timeout, this, &SimulatedMachine::flushDelayed);
    connect(link_, &sim::PtyLink::received, this, &SimulatedMachine::onBytes);
    connect(link_, &sim::PtyLink::closed, this, [this] {
        // A frame cut by the unplug stays cut.
        parser_.discard();
        // Arrival times belong to the old connection, so they are cleared along with the parser's
        // buffered bytes.
        arrivals_.clear();
        emit unplugged();
    });
}

SimulatedMachine::~SimulatedMachine() = default;

bool SimulatedMachine::start()
{
    if (link_->open())
        return true;
    error_ = link_->errorString();
    return false;
}

QString SimulatedMachine::slavePath() const { return link_->slavePath(); }
QString SimulatedMachine::errorString() const { return error_; }
bool SimulatedMachine::isPlugged() const { return link_->isOpen(); }

void SimulatedMachine::unplug()
{
    // Reports waiting for their delay are dropped before the link closes, so none are sent after
    // the unplug.
    delayTimer_.stop();
    delayed_.clear();
    link_->close();
}

void SimulatedMachine::setSeed(quint32 seed)
{
    rng_.seed(seed);
    // The loss generator gets the seed mixed with kLossSeedMix, so its draws differ from rng_'s
    // while still depending only on the seed.
    lossRng_.seed(seed ^ kLossSeedMix);
}
// Rates outside 0..1 are clamped to the nearest end instead of rejected.
void SimulatedMachine::setCommandLossRate(double rate) { lossRate_ = qBound(0.0, rate, 1.0); }
void SimulatedMachine::setDropRate(double rate) { dropRate_ = qBound(0.0, rate, 1.0); }
void SimulatedMachine::setCorruptRate(double rate) { corruptRate_ = qBound(0.0, rate, 1.0); }
void SimulatedMachine::setReplyDelayMs(int ms) { replyDelayMs_ = qMax(0, ms); }
void SimulatedMachine::setPaced(bool paced) { link_->setPaced(paced); }
// Any negative count is stored as -1; zero and positive counts are kept.
void SimulatedMachine::setFirmwareRefusals(int count) { fwRefusals_ = count < 0 ? -1 : count; }
void SimulatedMachine::refuseFirmwareFrame(int frame, int times) { fwRefuseFrame_[frame] = qMax(0, times); }
void SimulatedMachine::setFirmwareAckDelay(int frame, int ms) { fwSlowFrame_[frame] = qMax(0, ms); }
void SimulatedMachine::setFirmwareAckTwice(int frame) { fwTwiceFrame_ = frame; }
void SimulatedMachine::setFirmwareAckLoss(double rate) { fwAckLoss_ = qBound(0.0, rate, 1.0); }

void SimulatedMachine::setFailureMode(FailureMode mode)
{
    failureMode_ = mode;
    // Changing the mode forgets which requests were skipped, so FirstRequestUnanswered starts
    // again from each request's first time.
    skipped_.clear();
}

void SimulatedMachine::setDeviceName(const QByteArray &name) { name_ = name.left(kNameLen); }

void SimulatedMachine::setPassword(const QByteArray &password)
{
    // The value is cut to kPasswordLen and padded with zero bytes. For example, two characters
    // become those two bytes followed by zeros.
    const QByteArray p = password.left(kPasswordLen).leftJustified(kPasswordLen, char(0));
    std::memcpy(password_.data(), p.constData(), password_.size());
}

QByteArray SimulatedMachine::password() const
{
    return QByteArray(reinterpret_cast<const char *>(password_.data()), int(password_.size()));
}

ParamImage SimulatedMachine::defaultImage() const
{
    ParamImage img;
    img.loadDefaults();
    // The firmware version is stamped into the defaults, so resets and deleted scenes keep
    // reporting the machine's version.
    img.Firmware_Version() = firmwareVersion_;
    return img;
}

QByteArray SimulatedMachine::sceneName(int index) const { return sceneNames_[size_t(index)]; }

void SimulatedMachine::setSceneName(int index, const QByteArray &name)
{
    sceneNames_[size_t(index)] = name.isEmpty() ? emptyName() : paddedName(name);
}

SimulatedMachine::Stats SimulatedMachine::stats() const
{
    Stats s = stats_;
    // The bad-frame count lives in the parser and is read at the moment of the call.
    s.badFrames = parser_.badFrames();
    return s;
}

// --- Receiving ---

void SimulatedMachine::onBytes(const QByteArray &bytes)
{
    parser_.append(bytes);
    // Each entry is the stream offset just past this chunk, paired with the time it arrived.
    arrivals_.emplace_back(parser_.appended(), clock_.nsecsElapsed());
    QByteArray payload;
    while (parser_.next(&payload)) {
        // The chunk that carried the frame's first byte.
        const qint64 start = parser_.lastFrameStart();
        // Chunks ending at or before the frame's first byte are popped. For example, with chunks
        // ending at 10 and 30 and a frame starting at byte 10, the first entry goes and the time
        // of the chunk holding bytes 10 to 29 is used. At least one entry always stays.
        while (arrivals_.size() > 1 && arrivals_.front().first <= start)
            arrivals_.pop_front();
        frameArrivedNs_ = arrivals_.front().second;
        ++stats_.framesReceived;
        received_.append(payload);
        emit frameReceived(payload);
        handle(payload);
        // Handling a frame can close the link; the remaining frames in this chunk are then left
        // unprocessed.
        if (!isPlugged())
            return;
    }
    // Chunks whose bytes have all been looked at.
    const qint64 consumed = parser_.appended() - parser_.pending();
    while (arrivals_.size() > 1 && arrivals_.front().first <= consumed)
        arrivals_.pop_front();
}

void SimulatedMachine::handle(const QByteArray &p)
{
    bool done = false;
    // A payload of the wrong length for its command, or with fewer than 2 bytes, is only counted
    // as ignored.
    if (p.size() >= 2 && expectedLength(b(p, 0), b(p, 1)) == p.size()) {
        // Only well-formed writes draw from lossRng_, so reads and malformed frames never shift
        // the loss sequence.
        if (b(p, 0) == kWrite && chance(lossRate_, lossRng_)) {
            loseFrame(p);
            return;
        }
        // Both handlers return false for out-of-range arguments, and those frames are counted in
        // framesIgnored as well.
        done = b(p, 0) == kWrite ? handleWrite(p) : handleRead(p);
    }
    if (!done)
        ++stats_.framesIgnored;
}

bool SimulatedMachine::handleWrite(const QByteArray &p)
{
    switch (b(p, 1)) {
    // Only the confirm byte triggers the reset. Scenes, names and password are reset here, then
    // the break continues to applyToImage, which resets the live image.
    case FactoryReset:
        if (b(p, 2) != kFactoryResetConfirm)
            return false;
        for (int k = 0; k < kSceneSlots; ++k) {
            scenes_[size_t(k)] = defaultImage();
            sceneNames_[size_t(k)] = emptyName();
        }
        std::memcpy(password_.data(), kPasswordNeverSet, password_.size());
        break;
    case SceneSave:
    case SceneDelete: {
        const int slot = b(p, 2);
        // Slots are 1-based on the wire and stored at slot - 1. For example, slot 1 is scenes_[0];
        // 0 and anything above kSceneSlots are rejected.
        if (slot < 1 || slot > kSceneSlots)
            return false;
        const size_t k = size_t(slot - 1);
        if (b(p, 1) == SceneSave) {
            scenes_[k] = live_;
            sceneNames_[k] = p.mid(3, kNameLen);
        } else {
            scenes_[k] = defaultImage();
            sceneNames_[k] = emptyName();
        }
        return true;
    }
    case StoredBlock: {
        // Unlike SceneSave, the stored-block write uses a 0-based scene index; its block data
        // starts at byte 4.
        const int scene = b(p, 2), block = b(p, 3);
        if (scene >= kSceneSlots || block >= kBlockCount)
            return false;
        scenes_[size_t(scene)].setBlock(block, reinterpret_cast<const uint8_t *>(p.constData()) + 4);
        return true;
    }
    case FirmwareFrame:
        handleFirmware(p);
        return true;
    default:
        break;
    }
    // A later write covering the same offsets supersedes a lost one. Those offsets leave lost_, so
    // imageAsSent shows the newer value.
    if (!lost_.empty())
        for (const auto &w : footprint(p))
            lost_.erase(w.first);
    return applyToImage(live_, p);
}

bool SimulatedMachine::applyToImage(ParamImage &m, const QByteArray &p) const
{
    // The channel is read from byte 2 whenever the payload has one; commands that carry no channel
    // simply ignore chOk.
    const int ch = p.size() > 2 ? b(p, 2) : 0;
    const bool chOk = ch < kChannels;
    switch (b(p, 1)) {
    case SystemReset:
        if (b(p, 2) != kSystemResetArg)
            return false;
        m = defaultImage();
        return true;
    case FactoryReset:
        if (b(p, 2) != kFactoryResetConfirm)
            return false;
        m = defaultImage();
        return true;
    case SourceSelect:
        // The source byte is stored without a range check; the InputPhase case handles an
        // out-of-range source by using page 0.
        m.Source() = b(p, 2);
        return true;
    case InputGain:
        if (b(p, 2) >= kSources)
            return false;
        m.Input_Gain(b(p, 2)) = le16(p, 3);
        return true;
    case ChannelVolume:
        if (!chOk)
            return false;
        m.CH_Volume(ch) = le16(p, 3);
        return true;
    case ChannelMute:
        if (!chOk)
            return false;
        m.CH_Mute(ch) = b(p, 3);
        return true;
    case Hpf:
        if (!chOk)
            return false;
        m.HPF_Type(ch) = b(p, 3);
        m.HPF_Freq(ch) = le16(p, 4);
        m.HPF_Slope(ch) = b(p, 6);
        m.HPF_Off(ch) = b(p, 7);
        return true;
    case Lpf:
        if (!chOk)
            return false;
        m.LPF_Type(ch) = b(p, 3);
        m.LPF_Freq(ch) = le16(p, 4);
        m.LPF_Slope(ch) = b(p, 6);
        m.LPF_Off(ch) = b(p, 7);
        return true;
    case EqBand: {
        const int band = b(p, 3);
        if (!chOk || band >= kBands)
            return false;
        m.EQ_Freq(ch, band) = le16(p, 4);
        m.EQ_Gain(ch, band) = le16(p, 6);
        m.EQ_Q(ch, band) = b(p, 8);
        return true;
    }
    case ChannelDelay:
        if (!chOk)
            return false;
        m.CH_Delay(ch) = le16(p, 3);
        return true;
    case ChannelPhase:
        if (!chOk)
            return false;
        m.CH_Phase(ch) = b(p, 3);
        return true;
    case EqBypass:
        if (!chOk)
            return false;
        m.EQ_Enable(ch) = b(p, 3);
        return true;
    case MatrixPoint: {
        const int page = b(p, 2), input = b(p, 3), output = b(p, 4);
        if (page >= kSources || input >= kMatrixInputs || output >= kChannels)
            return false;
        m.Mix_Matrix(page, input, output) = b(p, 5);
        return true;
    }
    case MasterVolume:
        // The master volume is a 16-bit little-endian value at bytes 2 and 3.
        m.Master_Volume() = le16(p, 2);
        return true;
    case SceneRecall: {
        const int slot = b(p, 2);
        if (slot < 1 || slot > kSceneSlots)
            return false;
        // The recalled scene's stored version byte is overwritten with the machine's own, so
        // recalling never changes the reported firmware version.
        m = scenes_[size_t(slot - 1)];
        m.Firmware_Version() = firmwareVersion_;
        return true;
    }
    case NoiseGate:
        m.NoiseGate_Level() = b(p, 2);
        m.NoiseGate_On() = b(p, 3);
        return true;
    case LiveBlock: {
        const int block = b(p, 2);
        if (block >= kBlockCount)
            return false;
        m.setBlock(block, reinterpret_cast<const uint8_t *>(p.constData()) + 3);
        // A whole block may overwrite the version byte, so the version is restamped after the
        // copy.
        m.Firmware_Version() = firmwareVersion_;
        return true;
    }
    case OutputRoles:
        for (int c = 0; c < kChannels; ++c)
            m.Output_Role(c) = b(p, 2 + c);
        return true;
    case InputPhase: {
        // No page byte: the phases belong to the page of the selected source.
        const int page = m.Source() < kSources ? m.Source() : 0;
        // There is one phase byte per matrix input, starting at byte 2.
        for (int i = 0; i < kMatrixInputs; ++i)
            m.Input_Phase(page, i) = b(p, 2 + i);
        return true;
    }
    case HighShelf:
        if (!chOk)
            return false;
        m.HighShift_Freq(ch) = le16(p, 3);
        m.HighShift_Gain(ch) = b(p, 5);
        return true;
    case LowShelf:
        if (!chOk)
            return false;
        m.LowShift_Freq(ch) = le16(p, 3);
        m.LowShift_Gain(ch) = b(p, 5);
        return true;
    case MixVolume:
        m.Mix_Volume() = le16(p, 2);
        return true;
    case MixStep:
        m.Mix_Step() = b(p, 2);
        return true;
    case InputSensitivity:
        // Seven sensitivity bytes sit at payload bytes 2 to 8, which matches the shape length of
        // 9.
        for (int k = 0; k < 7; ++k)
            m.Input_Sensitivity(k) = b(p, 2 + k);
        return true;
    case AutoSourceSwitch:
        m.Auto_Source_Switch() = b(p, 2);
        return true;
    default:
        return false;
    }
}

// Two copies of the image that differ in every byte are written alike by
// the frame: a byte it sets ends equal in both. The source byte is varied
// apart, since the input phase command reads it to find its page.
std::vector<std::pair<uint16_t, uint8_t>> SimulatedMachine::footprint(const QByteArray &p) const
{
    // a receives the real result. other has every byte except Source inverted, and source has only
    // Source inverted. For example, a ChannelVolume frame sets two bytes to the same value in both
    // a and other, and those two offsets with a's values are returned. A frame that does not apply
    // gives an empty list.
    ParamImage a = live_, other = live_, source = live_;
    for (int o = 0; o < kImageSize; ++o)
        if (o != off::Source)
            other[o] = uint8_t(~a[o]);
    source.Source() = uint8_t(~a.Source());
    std::vector<std::pair<uint16_t, uint8_t>> out;
    if (!applyToImage(a, p) || !applyToImage(other, p) || !applyToImage(source, p))
        return out;
    for (int o = 0; o < kImageSize; ++o)
        if (o == off::Source ? a[o] == source[o] : a[o] == other[o])
            out.emplace_back(uint16_t(o), a[o]);
    return out;
}

void SimulatedMachine::loseFrame(const QByteArray &p)
{
    // A lost write leaves live_ untouched; its footprint goes into lost_ so imageAsSent can show
    // what the console meant to set.
    ++stats_.framesLost;
    for (const auto &w : footprint(p))
        lost_[w.first] = w.second;
}

std::vector<uint16_t> SimulatedMachine::lostOffsets() const
{
    std::vector<uint16_t> out;
    out.reserve(lost_.size());
    for (const auto &l : lost_)
        out.push_back(l.first);
    return out;
}

ParamImage SimulatedMachine::imageAsSent() const
{
    ParamImage img = live_;
    for (const auto &l : lost_)
        img[l.first] = l.second;
    return img;
}

bool SimulatedMachine::handleRead(const QByteArray &p)
{
    switch (b(p, 1)) {
    case Identity: {
        // The name is padded with 0xFF bytes up to kNameLen, then followed by the 8-byte password
        // tag and the stored password.
        QByteArray r = QByteArray::fromHex("0116");
        r.append(name_.left(kNameLen));
        r.append(QByteArray(kNameLen - qMin(name_.size(), kNameLen), char(0xFF)));
        r.append(kPasswordTag, 8);
        r.append(password());
        report(r);
        return true;
    }
    case SceneNames:
        // Sends one report per scene slot, each carrying its 1-based slot number and the stored
        // name.
        for (int k = 0; k < kSceneSlots; ++k) {
            QByteArray r = QByteArray::fromHex("0110");
            r.append(char(k + 1));
            r.append(sceneNames_[size_t(k)]);
            report(r);
        }
        return true;
    case SyncBlock:
    case LiveBlock:
        if (b(p, 2) >= kBlockCount)
            return false;
        // SyncBlock and LiveBlock both answer from live_, and the reply echoes the request's code.
        answerBlock(b(p, 1), 0, b(p, 2));
        return true;
    case StoredBlock:
        if (b(p, 2) >= kSceneSlots || b(p, 3) >= kBlockCount)
            return false;
        answerBlock(StoredBlock, b(p, 2), b(p, 3));
        return true;
    default:
        return false;
    }
}

void SimulatedMachine::answerBlock(uint8_t code, int scene, int block)
{
    switch (failureMode_) {
    case FailureMode::NeverAnswered:
        return;
    case FailureMode::FirstRequestUnanswered: {
        // The code, scene and block fill separate bytes of the key, so each distinct request
        // toggles on its own: the first request is skipped, the second answered, the third skipped
        // again, and so on.
        const quint32 key = (quint32(code) << 16) | (quint32(scene) << 8) | quint32(block);
        bool &wasSkipped = skipped_[key];
        wasSkipped = !wasSkipped;
        if (wasSkipped)
            return;
        break;
    }
    case FailureMode::WrongBlock:
        // Answers with the next block instead, wrapping the last block to 0.
        block = (block + 1) % kBlockCount;
        break;
    default:
        break;
    }

    QByteArray r;
    r.append(char(kReportMark));
    r.append(char(code));
    // Only stored-block replies carry the scene byte before the block number.
    if (code == StoredBlock)
        r.append(char(scene));
    r.append(char(block));
    const ParamImage &src = code == StoredBlock ? scenes_[size_t(scene)] : live_;
    r.append(reinterpret_cast<const char *>(src.block(block)), kBlockSize);
    // DuplicateReport doubles only block 0 of scene 0, whether that block comes from the live
    // image or from a stored scene.
    const bool first = block == 0 && scene == 0;
    Outgoing how;
    how.copies = failureMode_ == FailureMode::DuplicateReport && first ? 2 : 1;
    report(r, how);
}

// --- Sending ---

bool SimulatedMachine::chance(double rate) { return chance(rate, rng_); }

bool SimulatedMachine::chance(double rate, std::mt19937 &rng)
{
    // A zero rate returns without drawing, so it leaves the generator's sequence untouched. A draw
    // lies in 0..2^32-1: a rate of 0.25 succeeds below 1,073,741,824, and a rate of 1 always
    // succeeds.
    if (rate <= 0)
        return false;
    // 32 random bits against the rate: the same sequence on every platform.
    return double(rng()) < rate * 4294967296.0;
}

void SimulatedMachine::report(const QByteArray &payload) { report(payload, Outgoing()); }

void SimulatedMachine::report(const QByteArray &payload, const Outgoing &how)
{
    const int copies = how.copies;
    const int delayMs = how.delayMs < 0 ? replyDelayMs_ : how.delayMs;
    // While unplugged, no report is built and the sequence number does not advance.
    if (!isPlugged())
        return;
    // The sequence advances for dropped and corrupted reports too, so the console sees a gap where
    // a report went missing.
    QByteArray frame = sim::buildReport(txSequence_++, payload);
    ++stats_.reportsBuilt;
    QByteArray out;
    for (int k = 0; k < copies; ++k) {
        if (failureMode_ == FailureMode::GarbageBetweenReports)
            out.append(garbageBytes());
        out.append(frame);
    }
    // Draw order matters for reproducibility. The drop chance is drawn first. The firmware
    // acknowledgement loss is drawn only for firmware answers whose drop draw failed. The
    // corruption chance is drawn only when nothing was dropped.
    if (chance(dropRate_) || (how.firmwareFrame >= 0 && chance(fwAckLoss_))) {
        ++stats_.reportsDropped;
        out.clear();
        // In garbage mode, a dropped report still leaves its noise bytes on the line.
        if (failureMode_ == FailureMode::GarbageBetweenReports)
            out = garbageBytes();
    } else if (chance(corruptRate_)) {
        ++stats_.reportsCorrupted;
        // One bit anywhere in the frame, header included, is flipped. Every copy carries the same
        // flipped frame.
        const int bit = int(rng_() % quint32(frame.size() * 8));
        frame[bit / 8] = char(uint8_t(frame[bit / 8]) ^ (1u << (bit % 8)));
        out.clear();
        for (int k = 0; k < copies; ++k) {
            if (failureMode_ == FailureMode::GarbageBetweenReports)
                out.append(garbageBytes());
            out.append(frame);
        }
    }
    if (out.isEmpty())
        return;
    // Reports leave in the order they were made: one held back holds back
    // those behind it.
    const qint64 now = clock_.nsecsElapsed();
    // The due time is now plus the delay, but never earlier than how.notBeforeNs.
    const Pending p{qMax(now + qint64(delayMs) * 1000000, how.notBeforeNs), out, how.firmwareFrame, how.accepted};
    // A report goes out at once only when it is due and nothing is queued ahead of it; otherwise
    // it joins the queue behind the earlier ones.
    if (p.dueNs <= now && delayed_.empty()) {
        put(p);
        return;
    }
    delayed_.push_back(p);
    if (!delayTimer_.isActive())
        delayTimer_.start(int(qMax<qint64>(0, (p.dueNs - now + 999999) / 1000000)));
}

void SimulatedMachine::put(const Pending &p)
{
    link_->send(p.bytes);
    if (p.firmwareFrame >= 0)
        emit firmwareAnswerSent(p.firmwareFrame, p.accepted);
}

void SimulatedMachine::flushDelayed()
{
    const qint64 now = clock_.nsecsElapsed();
    // Entries are released only from the front, so a later entry that is due earlier still waits
    // behind the one ahead of it.
    while (!delayed_.empty() && delayed_.front().dueNs <= now) {
        const Pending p = delayed_.front();
        delayed_.pop_front();
        put(p);
        // put can lead to the link closing, which ends the release loop.
        if (!isPlugged())
            return;
    }
    if (!delayed_.empty())
        delayTimer_.start(int(qMax<qint64>(1, (delayed_.front().dueNs - now + 999999) / 1000000)));
}

void SimulatedMachine::sendSourceReport()
{
    QByteArray r = QByteArray::fromHex("0102");
    // After the two-byte prefix come the selected source and the input status byte.
    r.append(char(live_.Source()));
    r.append(char(live_.Input_Status()));
    report(r);
}

void SimulatedMachine::sendMasterVolumeReport()
{
    const uint16_t v = live_.Master_Volume();
    QByteArray r = QByteArray::fromHex("010d");
    // The volume is sent low byte first, then high byte.
    r.append(char(v & 0xFF));
    r.append(char(v >> 8));
    report(r);
}

} // namespace kx
