/*
 * Shows the link log as a filtered, live table. The model holds the sequence numbers of the log
 * entries that pass the direction and command filters, in ascending order. Its follow() drops rows
 * the ring has overwritten and appends entries added since its last look, while collecting every
 * command name met. The window calls follow() every kFollowMs while shown and not paused,
 * refreshes the command list, and stays scrolled to the bottom if it was already there. Saving
 * writes the shown rows as text through QSaveFile.
 */
#include "linklog/link_log_window.h"

#include "app/console.h"
#include "forms/dialog_look.h"
#include "link/link_log.h"
#include "link/link_log_text.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableView>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

// ---------------------------------------------------------------- model

LinkLogModel::LinkLogModel(const LinkLog &log, bool english, QObject *parent)
    : QAbstractTableModel(parent), log_(log), english_(english)
{
}

int LinkLogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int LinkLogModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 5; }

QVariant LinkLogModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(rows_.size()))
        return QVariant();
    const quint64 seq = rows_[size_t(index.row())];
    // The entry may have been overwritten since the last follow(); the row shows empty rather than
    // read it.
    if (seq < log_.begin())
        return QVariant();
    const linklog::EntryText t = linklog::textOf(log_.at(seq), english_);
    switch (index.column()) {
    case 0: return t.time;
    case 1: return t.direction;
    case 2: return t.command;
    case 3: return t.fields;
    default: return t.problem;
    }
}

QVariant LinkLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const en[] = {"ms", "Direction", "Command", "Fields", "Problem"};
    static const char *const zh[] = {"毫秒", "方向", "命令", "内容", "问题"};
    // Keeps the index inside the five-name tables.
    if (section < 0 || section > 4)
        return QVariant();
    return english_ ? QString::fromUtf8(en[section]) : QString::fromUtf8(zh[section]);
}

bool LinkLogModel::passes(quint64 seq) const
{
    const LinkLog::Entry &e = log_.at(seq);
    // Out means sent: under the In filter, a sent entry gives true != false and is rejected.
    if (direction_ != Both && linklog::isSent(e) != (direction_ == Out))
        return false;
    return command_.isEmpty() || linklog::commandName(e) == command_;
}

void LinkLogModel::setFilter(Direction direction, const QString &command)
{
    // An unchanged filter skips the rescan and the model reset.
    if (direction == direction_ && command == command_)
        return;
    direction_ = direction;
    command_ = command;
    rebuild();
}

void LinkLogModel::rebuild()
{
    beginResetModel();
    rows_.clear();
    // The scan stops at seen_, not at the log's end, so later entries are added only by follow(),
    // which also records their names.
    const quint64 first = std::max(from_, log_.begin());
    for (quint64 seq = first; seq < seen_; ++seq)
        if (passes(seq))
            rows_.push_back(seq);
    endResetModel();
}

bool LinkLogModel::follow()
{
    bool changed = false;
    // Rows the ring has overwritten since the last look go first.
    const quint64 oldest = log_.begin();
    // rows_ is ascending, so everything before the first sequence number at or above the oldest
    // one kept is stale; e.g. rows {3, 7, 12} with oldest 8 removes rows 0 and 1.
    const auto stale = std::lower_bound(rows_.begin(), rows_.end(), oldest);
    if (stale != rows_.begin()) {
        beginRemoveRows(QModelIndex(), 0, int(stale - rows_.begin()) - 1);
        rows_.erase(rows_.begin(), stale);
        endRemoveRows();
        changed = true;
    }
    const quint64 end = log_.end();
    std::vector<quint64> fresh;
    // Starts after what was already seen, skipping overwritten and cleared entries. Names are
    // gathered whatever the filters say, so the command list offers every command met.
    for (quint64 seq = std::max({seen_, oldest, from_}); seq < end; ++seq) {
        const QString name = linklog::commandName(log_.at(seq));
        if (!name.isEmpty())
            names_.insert(name);
        if (passes(seq))
            fresh.push_back(seq);
    }
    // Advances even when nothing passed, so those entries are not scanned again.
    seen_ = end;
    if (!fresh.empty()) {
        const int first = int(rows_.size());
        beginInsertRows(QModelIndex(), first, first + int(fresh.size()) - 1);
        rows_.insert(rows_.end(), fresh.begin(), fresh.end());
        endInsertRows();
        changed = true;
    }
    return changed;
}

void LinkLogModel::clear()
{
    beginResetModel();
    rows_.clear();
    // Both marks move to the log's end: rebuild() cannot bring cleared entries back, and follow()
    // resumes with new ones.
    from_ = seen_ = log_.end();
    endResetModel();
}

QString LinkLogModel::text() const
{
    QString out;
    for (quint64 seq : rows_)
        if (seq >= log_.begin())
            out += linklog::lineOf(log_.at(seq), english_) + QLatin1Char('\n');
    return out;
}

// ---------------------------------------------------------------- window

LinkLogWindow::LinkLogWindow(Console &con, QWidget *parent) : QDialog(parent), con_(con)
{
    // The language is fixed for the model's lifetime.
    const bool en = con.Language_English != 0;
    form::giveDialogLook(this);
    setWindowTitle(con.text(QStringLiteral("通讯记录"), QStringLiteral("Link log")));
    setObjectName(QStringLiteral("LinkLogWindow"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 520);

    model_ = new LinkLogModel(con.log, en, this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->verticalHeader()->hide();
    // Row height follows the font instead of the default section size.
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    table_->setColumnWidth(0, 80);
    table_->setColumnWidth(1, 90);
    table_->setColumnWidth(2, 190);
    table_->setColumnWidth(3, 330);

    direction_ = new QComboBox(this);
    direction_->addItems({con.text(QStringLiteral("全部"), QStringLiteral("Both ways")),
                          con.text(QStringLiteral("发送"), QStringLiteral("Sent")),
                          con.text(QStringLiteral("接收"), QStringLiteral("Received"))});
    command_ = new QComboBox(this);
    command_->addItem(con.text(QStringLiteral("全部命令"), QStringLiteral("All commands")));
    command_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pause_ = new QPushButton(con.text(QStringLiteral("暂停"), QStringLiteral("Pause")), this);
    pause_->setCheckable(true);
    clear_ = new QPushButton(con.text(QStringLiteral("清除"), QStringLiteral("Clear")), this);
    save_ = new QPushButton(con.text(QStringLiteral("保存…"), QStringLiteral("Save…")), this);
    count_ = new QLabel(this);
    auto *close = new QPushButton(con.text(QStringLiteral("关闭"), QStringLiteral("Close")), this);
    close->setObjectName(QStringLiteral("Close"));
    close->setAutoDefault(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(direction_);
    bar->addWidget(command_);
    bar->addWidget(pause_);
    bar->addWidget(clear_);
    bar->addWidget(save_);
    bar->addStretch(1);
    bar->addWidget(count_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(table_, 1);
    auto *ends = new QHBoxLayout;
    ends->addStretch(1);
    ends->addWidget(close);
    layout->addLayout(ends);

    connect(direction_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { applyFilter(); });
    connect(command_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { applyFilter(); });
    // Releasing pause catches up at once instead of waiting for the next tick.
    connect(pause_, &QPushButton::toggled, this, [this](bool on) {
        if (!on)
            follow();
    });
    connect(clear_, &QPushButton::clicked, this, [this] {
        model_->clear();
        // The next follow() writes the count again.
        count_->clear();
    });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

bool LinkLogWindow::paused() const { return pause_->isChecked(); }

void LinkLogWindow::applyFilter()
{
    // Item 0 is the all-commands entry; the empty name it maps to passes every command.
    const QString name = command_->currentIndex() > 0 ? command_->currentText() : QString();
    // Combo order matches the enum (Both, Out, In); currentIndex() is -1 on an empty combo, so it
    // is clamped to 0.
    model_->setFilter(LinkLogModel::Direction(std::max(0, direction_->currentIndex())), name);
    table_->scrollToBottom();
}

void LinkLogWindow::updateNames()
{
    // The combo holds the all-commands item plus one item per name, and names_ only grows, so
    // equal counts mean no new names.
    if (command_->count() - 1 == model_->namesSeen().size())
        return;
    const QString current = command_->currentIndex() > 0 ? command_->currentText() : QString();
    QStringList names(model_->namesSeen().begin(), model_->namesSeen().end());
    names.sort();
    // Stops the removals and additions from firing applyFilter() once per item.
    const QSignalBlocker quiet(command_);
    while (command_->count() > 1)
        command_->removeItem(1);
    command_->addItems(names);
    // Reselects the previous command by its text, falling back to all commands if it is gone.
    command_->setCurrentIndex(current.isEmpty() ? 0 : std::max(0, command_->findText(current)));
}

void LinkLogWindow::follow()
{
    QScrollBar *bar = table_->verticalScrollBar();
    // Sampled before follow(), because inserted rows raise the maximum.
    const bool atEnd = bar->value() >= bar->maximum();
    if (model_->follow()) {
        updateNames();
        if (atEnd)
            table_->scrollToBottom();
    }
    // Counts the rows shown after filtering, not the entries in the log.
    count_->setText(con_.text(QStringLiteral("%1 帧"), QStringLiteral("%1 frames")).arg(model_->rowCount()));
}

bool LinkLogWindow::save()
{
    QString path = con_.ui->getSaveFileName(this, con_.text(QStringLiteral("保存通讯记录"), QStringLiteral("Save link log")),
                                            QDir::currentPath(), con_.text(QStringLiteral("文本(*.txt)"),
                                                                           QStringLiteral("Text (*.txt)")));
    // An empty path returns false and writes nothing.
    if (path.isEmpty())
        return false;
    const QByteArray bytes = model_->text().toUtf8();
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = file.write(bytes) == bytes.size() && file.flush() && file.commit();
    if (!ok) {
        // Discards the partial temporary file and leaves any existing file untouched.
        file.cancelWriting();
        con_.notice(QStringLiteral("通讯记录保存失败！"), QStringLiteral("Saving the link log failed!"));
    }
    return ok;
}

void LinkLogWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Catches up at once on showing rather than after the first tick.
    follow();
    table_->scrollToBottom();
    // Repeated show events must not start a second timer; 0 means no timer is running.
    if (timerId_ == 0)
        timerId_ = startTimer(kFollowMs);
}

void LinkLogWindow::hideEvent(QHideEvent *event)
{
    // No polling while hidden; showEvent() catches up on the next show.
    if (timerId_ != 0) {
        killTimer(timerId_);
        timerId_ = 0;
    }
    QDialog::hideEvent(event);
}

void LinkLogWindow::timerEvent(QTimerEvent *event)
{
    // Timers other than the follow timer go to the base class.
    if (event->timerId() != timerId_)
        return QDialog::timerEvent(event);
    if (!paused())
        follow();
}

} // namespace kx
