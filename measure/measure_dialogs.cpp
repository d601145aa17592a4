/*
 * Builds the measurement import and Auto EQ dialogs and converts their widgets to and from the
 * measure types. Each dialog only emits signals for what the user asks (add a file, pick a
 * calibration or target file, import, apply) and offers getters; its owner answers by calling
 * addFile, setCalibration, setTargetFile, showResult, showBypassed or setPartner. The Auto EQ spin
 * boxes are found again by object name, so the name given to number() is the key that target() and
 * settings() read back. Captions come from Chinese and English pairs held in the source, picked by
 * each dialog's language flag.
 */
#include "measure/measure_dialogs.h"

#include "forms/dialog_look.h"

#include <QComboBox>
#include <cmath>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::measure {

namespace {
// Both texts are UTF-8 literals in the source; the flag alone chooses between them.
QString pick(bool english, const char *chinese, const char *en)
{
    return english ? QString::fromUtf8(en) : QString::fromUtf8(chinese);
}
// Channels count from 0 in code and from 1 on screen, so channel 3 shows as CH4 or 通道4.
QString channelCaption(int channel, bool english)
{
    return (english ? QStringLiteral("CH%1") : QStringLiteral("通道%1")).arg(channel + 1);
}
} // namespace

// ------------------------------------------------------------ import

ImportDialog::ImportDialog(int channel, bool english, QWidget *parent)
    : QDialog(parent), channel_(channel), english_(english)
{
    form::giveDialogLook(this);
    setWindowTitle(pick(english, "导入测量", "Import measurement") + QStringLiteral(" · ") +
                   channelCaption(channel, english));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(pick(english, "测量文件（多个文件取平均）：",
                                      "Measurement files (several are averaged):")));
    // Each row shows only the file name while the full path rides in Qt::UserRole, which files()
    // reads back.
    list_ = new QListWidget;
    layout->addWidget(list_);
    auto *row = new QHBoxLayout;
    add_ = new QPushButton(pick(english, "添加文件…", "Add file…"));
    clear_ = new QPushButton(pick(english, "清除", "Clear"));
    row->addWidget(add_);
    row->addWidget(clear_);
    layout->addLayout(row);
    auto *form = new QFormLayout;
    calibrate_ = new QPushButton(pick(english, "话筒校准文件…", "Microphone calibration…"));
    calibrationName_ = new QLabel(pick(english, "无", "none"));
    form->addRow(calibrate_, calibrationName_);
    with_ = new QComboBox;
    // The item order matters: measuredWith() reads index 1 as Raw and any other index as AsSet.
    with_->addItem(pick(english, "通道当前设置", "the channel as set now"));
    with_->addItem(pick(english, "无（原始单元）", "nothing (raw driver)"));
    form->addRow(pick(english, "测量时信号经过：", "Measured with:"), with_);
    layout->addLayout(form);
    import_ = new QPushButton(pick(english, "导入", "Import"));
    // Import can only be clicked while the list holds files: addFile enables it and Clear disables
    // it again.
    import_->setEnabled(false);
    auto *cancel = new QPushButton(pick(english, "取消", "Cancel"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto *ends = new QHBoxLayout;
    ends->addStretch(1);
    ends->addWidget(import_);
    ends->addWidget(cancel);
    layout->addLayout(ends);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(add_, &QPushButton::clicked, this, &ImportDialog::addWanted);
    connect(calibrate_, &QPushButton::clicked, this, &ImportDialog::calibrationWanted);
    connect(import_, &QPushButton::clicked, this, &ImportDialog::importWanted);
    connect(clear_, &QPushButton::clicked, this, [this] {
        list_->clear();
        import_->setEnabled(false);
    });
}

// Full paths in list order; addFile does not check for a path already listed, so a repeated file
// appears twice here.
QStringList ImportDialog::files() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        out << list_->item(i)->data(Qt::UserRole).toString();
    return out;
}

void ImportDialog::addFile(const QString &path)
{
    // The item is created with list_ as its parent, so the list owns it and Clear deletes it.
    auto *item = new QListWidgetItem(QFileInfo(path).fileName(), list_);
    item->setData(Qt::UserRole, path);
    import_->setEnabled(true);
}

void ImportDialog::setCalibration(const QString &path)
{
    // The full path is kept for calibration(); the label shows only the file name.
    calibration_ = path;
    calibrationName_->setText(QFileInfo(path).fileName());
}

MeasuredWith ImportDialog::measuredWith() const
{
    return with_->currentIndex() == 1 ? MeasuredWith::Raw : MeasuredWith::AsSet;
}

// ------------------------------------------------------------ automatic EQ

QString AutoEqDialog::tr2(const char *chinese, const char *english) const { return pick(english_, chinese, english); }

// Makes a spin box named `name` so field() can find it later. The value is set after the range so
// it is clamped into that range rather than into the box's default one. Keyboard tracking is off,
// so valueChanged, and with it changed, fires when typing is committed rather than at each
// keystroke.
QDoubleSpinBox *AutoEqDialog::number(const char *name, double lo, double hi, double value, double step, int decimals)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(decimals);
    box->setRange(lo, hi);
    box->setSingleStep(step);
    box->setValue(value);
    box->setKeyboardTracking(false);
    connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &AutoEqDialog::changed);
    return box;
}

// Finds a spin box by the object name number() gave it; a name no box was made with gives nullptr.
QDoubleSpinBox *AutoEqDialog::field(const char *name) const
{
    return findChild<QDoubleSpinBox *>(QString::fromLatin1(name));
}

AutoEqDialog::AutoEqDialog(int channel, const Target &target, const FitSettings &s, bool english, QWidget *parent)
    : QDialog(parent), channel_(channel), english_(english), targetFile_(target.file)
{
    form::giveDialogLook(this);
    setWindowTitle(tr2("自动均衡", "Auto EQ") + QStringLiteral(" · ") + channelCaption(channel, english));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    kind_ = new QComboBox;
    kind_->addItems({tr2("平直", "Flat"), tr2("自定义曲线", "House curve"), tr2("目标文件", "Target file")});
    // The items are added in the order Flat, House, File so that the enum value is the row index,
    // here and in target().
    kind_->setCurrentIndex(int(target.kind));
    form->addRow(tr2("目标：", "Target:"), kind_);
    const HouseCurve &h = target.house;
    // The object names given here (tilt, bassDb, bassHz, trebleDb, trebleHz) are what target()
    // reads back through field().
    form->addRow(tr2("倾斜 (dB/倍频程)：", "Tilt (dB/octave):"), number("tilt", -3, 3, h.tiltDbPerOctave, 0.1, 2));
    form->addRow(tr2("低音提升 (dB)：", "Bass rise (dB):"), number("bassDb", -12, 20, h.bassDb, 0.5, 1));
    form->addRow(tr2("低音转折 (Hz)：", "Bass corner (Hz):"), number("bassHz", 20, 1000, h.bassHz, 5, 0));
    form->addRow(tr2("高音衰减 (dB)：", "Treble fall (dB):"), number("trebleDb", -12, 20, h.trebleDb, 0.5, 1));
    form->addRow(tr2("高音转折 (Hz)：", "Treble corner (Hz):"), number("trebleHz", 1000, 20000, h.trebleHz, 100, 0));
    auto *fileRow = new QHBoxLayout;
    auto *file = new QPushButton(tr2("目标文件…", "Target file…"));
    // A Target holds the file's curve but not its name, so an existing target file shows an empty
    // label until setTargetFile names one.
    fileName_ = new QLabel(target.file.empty() ? tr2("无", "none") : QString());
    fileRow->addWidget(file);
    fileRow->addWidget(fileName_);
    form->addRow(fileRow);
    // The fit's limits beside the target, so the dialog stays low.
    auto *limits = new QFormLayout;
    limits->addRow(tr2("最大提升 (dB)：", "Max boost (dB):"), number("maxBoost", 0, 15, s.maxBoostDb, 0.5, 1));
    limits->addRow(tr2("最大衰减 (dB)：", "Max cut (dB):"), number("maxCut", -15, 0, s.maxCutDb, 0.5, 1));
    limits->addRow(tr2("最小 Q：", "Min Q:"), number("minQ", 0.4, 10, s.minQ, 0.1, 1));
    limits->addRow(tr2("最大 Q：", "Max Q:"), number("maxQ", 0.4, 10, s.maxQ, 0.1, 1));
    // The box allows 1 to kBands in whole steps; settings() still rounds and clamps what it reads.
    limits->addRow(tr2("最多频段：", "Most bands:"), number("maxBands", 1, kBands, s.maxBands, 1, 0));
    limits->addRow(tr2("拟合范围下限 (Hz)：", "Fit range from (Hz):"), number("lo", 20, 20000, s.lo, 10, 0));
    limits->addRow(tr2("拟合范围上限 (Hz)：", "Fit range to (Hz):"), number("hi", 20, 20000, s.hi, 100, 0));
    locked_ = new QLineEdit;
    QStringList locked;
    // Locked bands are shown 1-based: a locked flag at index 4 is written as 5.
    for (int b = 0; b < kBands; ++b)
        if (s.locked[size_t(b)])
            locked << QString::number(b + 1);
    locked_->setText(locked.join(QStringLiteral(", ")));
    locked_->setPlaceholderText(QStringLiteral("1, 5, 12"));
    limits->addRow(tr2("锁定的频段：", "Locked bands:"), locked_);
    auto *columns = new QHBoxLayout;
    columns->addLayout(form);
    columns->addSpacing(16);
    columns->addLayout(limits);
    layout->addLayout(columns);
    figures_ = new QLabel;
    figures_->setTextFormat(Qt::RichText);
    layout->addWidget(figures_);
    bypass_ = new QLabel(tr2("此通道的均衡被旁通：“应用”会将其接入。",
                             "This channel's EQ is bypassed: Apply switches it in."));
    bypass_->setObjectName(QStringLiteral("BypassNote"));
    bypass_->setWordWrap(true);
    // Hidden until showBypassed(true).
    bypass_->hide();
    layout->addWidget(bypass_);
    // A linked channel: what Apply does with its partner.
    partnerRow_ = new QWidget;
    auto *partnerLayout = new QHBoxLayout(partnerRow_);
    partnerLayout->setContentsMargins(0, 0, 0, 0);
    partnerLabel_ = new QLabel;
    partner_ = new QComboBox;
    partner_->setObjectName(QStringLiteral("PartnerChoice"));
    partnerLayout->addWidget(partnerLabel_);
    partnerLayout->addWidget(partner_, 1);
    // Hidden until setPartner receives a non-empty partner name; partnerChoice() reads a hidden
    // row as Both.
    partnerRow_->hide();
    layout->addWidget(partnerRow_);
    apply_ = new QPushButton(tr2("应用", "Apply"));
    auto *cancel = new QPushButton(tr2("取消", "Cancel"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto *ends = new QHBoxLayout;
    ends->addStretch(1);
    ends->addWidget(apply_);
    ends->addWidget(cancel);
    layout->addLayout(ends);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    // A new target kind, a committed spin box value (through number()) and a finished edit of the
    // locked bands all emit changed.
    connect(kind_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AutoEqDialog::changed);
    connect(locked_, &QLineEdit::editingFinished, this, &AutoEqDialog::changed);
    connect(file, &QPushButton::clicked, this, &AutoEqDialog::targetFileWanted);
    connect(apply_, &QPushButton::clicked, this, &AutoEqDialog::applyWanted);
}

void AutoEqDialog::showBypassed(bool bypassed) { bypass_->setVisible(bypassed); }

void AutoEqDialog::setPartner(const QString &partner, bool partnerMeasured)
{
    partnerRow_->setVisible(!partner.isEmpty());
    if (partner.isEmpty())
        return;
    // The earlier row is kept by index when the refilled list still has that many rows; otherwise
    // the first row, Both, is chosen.
    const int was = partner_->currentIndex();
    partnerLabel_->setText(tr2("与 %1 联调：", "Linked with %1:").arg(partner));
    // Signals of partner_ are blocked while it is cleared and refilled, so its listeners see none
    // of the passing index changes.
    const QSignalBlocker quiet(partner_);
    partner_->clear();
    // Each row carries its PartnerChoice as item data, because positions shift: EachOwn is only
    // offered when the partner has a measurement too.
    partner_->addItem(tr2("应用到两个通道", "Apply to both channels"), int(PartnerChoice::Both));
    if (partnerMeasured)
        partner_->addItem(tr2("两侧各按自己的测量拟合（解除联调）", "Fit each side to its own measurement (unlinks the pair)"),
                          int(PartnerChoice::EachOwn));
    partner_->addItem(tr2("只应用到此通道（解除联调）", "Apply to this channel only (unlinks the pair)"),
                      int(PartnerChoice::ThisOnly));
    partner_->setCurrentIndex(was >= 0 && was < partner_->count() ? was : 0);
}

AutoEqDialog::PartnerChoice AutoEqDialog::partnerChoice() const
{
    // A hidden row (no link) or an empty list reads as Both.
    if (partnerRow_->isHidden() || partner_->currentIndex() < 0)
        return PartnerChoice::Both;
    return PartnerChoice(partner_->currentData().toInt());
}

Target AutoEqDialog::target() const
{
    Target t;
    // Clamped to the three kinds the combo offers.
    t.kind = Target::Kind(std::clamp(kind_->currentIndex(), 0, 2));
    t.house = {field("tilt")->value(), field("bassDb")->value(), field("bassHz")->value(), field("trebleDb")->value(),
               field("trebleHz")->value()};
    t.file = targetFile_;
    // A file target without a curve falls back to Flat, so the returned target is never File with
    // an empty curve.
    if (t.kind == Target::Kind::File && t.file.empty())
        t.kind = Target::Kind::Flat;
    return t;
}

FitSettings AutoEqDialog::settings(const FitSettings &base) const
{
    // Starts from base, so settings the dialog does not show keep their values.
    FitSettings s = base;
    s.maxBoostDb = field("maxBoost")->value();
    s.maxCutDb = field("maxCut")->value();
    // Min and max Q are put in order whatever was typed: min 5 and max 2 give minQ 2 and maxQ 5.
    s.minQ = std::min(field("minQ")->value(), field("maxQ")->value());
    s.maxQ = std::max(field("minQ")->value(), field("maxQ")->value());
    s.lo = field("lo")->value();
    s.hi = field("hi")->value();
    // Rounded, then kept within 1 to kBands: 3.6 becomes 4 and 0 becomes 1.
    s.maxBands = std::clamp(int(std::lround(field("maxBands")->value())), 1, kBands);
    // Locked bands are rebuilt from the text each time, not merged with those in base.
    s.locked = {};
    // Any run of commas, semicolons or white space separates numbers: "1; 5 12" locks indices 0, 4
    // and 11, while "0", "abc" or a number above kBands is dropped.
    for (const QString &part : locked_->text().split(QRegExp(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int b = part.toInt(&ok);
        if (ok && b >= 1 && b <= kBands)
            s.locked[size_t(b - 1)] = true;
    }
    return s;
}

void AutoEqDialog::setTargetFile(const Curve &file, const QString &name)
{
    targetFile_ = file;
    fileName_->setText(name);
    // Exactly one changed follows either way: switching the kind to File emits it through
    // currentIndexChanged, otherwise it is emitted directly, so the fit reruns with the new curve.
    if (kind_->currentIndex() != int(Target::Kind::File))
        kind_->setCurrentIndex(int(Target::Kind::File)); // emits changed
    else
        emit changed();
}

void AutoEqDialog::showResult(const FitResult &r)
{
    // A refused fit shows its reason and disables Apply; the next successful result enables Apply
    // again.
    if (!r.ok) {
        // The reason is escaped because figures_ renders rich text.
        figures_->setText(tr2("无法拟合：", "No fit: ") + r.why.toHtmlEscaped());
        apply_->setEnabled(false);
        return;
    }
    apply_->setEnabled(true);
    const char *regionsCn[] = {"拟合范围", "低音", "中音", "高音"};
    const char *regionsEn[] = {"Fit range", "Bass", "Mids", "Treble"};
    QString html = QStringLiteral("<table cellspacing=4><tr><th></th><th>%1</th><th>%2</th><th>%3</th><th>%4</th></tr>")
                       .arg(tr2("均方根 前", "RMS before"), tr2("最大 前", "Largest before"),
                            tr2("均方根 后", "RMS after"), tr2("最大 后", "Largest after"));
    // A region with no points shows "-" in place of its figure.
    const auto cell = [](const ErrorFigures &e, double v) {
        return e.points > 0 ? QStringLiteral("%1 dB").arg(v, 0, 'f', 2) : QStringLiteral("-");
    };
    for (int k = 0; k < kRegions; ++k) {
        const ErrorFigures &b = r.before[size_t(k)], &a = r.after[size_t(k)];
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                    .arg(tr2(regionsCn[k], regionsEn[k]), cell(b, b.rms), cell(b, b.largest), cell(a, a.rms),
                         cell(a, a.largest));
    }
    // The table is followed by the number of bands the fit used and, when present, its escaped
    // note.
    html += QStringLiteral("</table>") + tr2("使用的频段：%1", "Bands used: %1").arg(r.bandsUsed);
    if (!r.note.isEmpty())
        html += QStringLiteral("<br>") + r.note.toHtmlEscaped();
    figures_->setText(html);
}

} // namespace kx::measure
