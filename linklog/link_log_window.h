// The link log's window: every frame sent and received since the program
// started, newest last, with its time, direction, command, decoded fields
// and what went wrong. Filters by direction and by command, pauses, clears,
// and saves what it shows as text. It reads the log only while it is shown,
// a few times a second, taking what was added since its last look.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QSet>
#include <vector>

class QComboBox;
class QPushButton;
class QTableView;
class QLabel;

namespace kx {

struct Console;
class LinkLog;

// The entries of the log that pass the filters, as table rows.
class LinkLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Direction { Both, Out, In };
    LinkLogModel(const LinkLog &log, bool english, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setFilter(Direction direction, const QString &command);
    // Takes the entries added since the last look; drops rows the ring has
    // overwritten. Returns whether rows changed.
    bool follow();
    // Forgets every entry shown (the log keeps counting).
    void clear();
    // Command and report names met so far, for the filter's list.
    const QSet<QString> &namesSeen() const { return names_; }
    // The rows shown, one line each, tab separated.
    QString text() const;
    quint64 seqAt(int row) const { return rows_[size_t(row)]; }

private:
    bool passes(quint64 seq) const;
    void rebuild();

    const LinkLog &log_;
    bool english_;
    Direction direction_ = Both;
    QString command_;
    std::vector<quint64> rows_;
    quint64 seen_ = 0; // entries before this sequence number were looked at
    quint64 from_ = 0; // cleared up to here
    QSet<QString> names_;
};

class LinkLogWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kFollowMs = 200;

    LinkLogWindow(Console &con, QWidget *parent = nullptr);

    LinkLogModel &model() { return *model_; }
    QTableView *table() const { return table_; }
    QComboBox *directionBox() const { return direction_; }
    QComboBox *commandBox() const { return command_; }
    QPushButton *pauseButton() const { return pause_; }
    QPushButton *clearButton() const { return clear_; }
    QPushButton *saveButton() const { return save_; }
    bool paused() const;
    // Looks at the log now (the timer does it while shown and not paused).
    void follow();
    // Asks for a file and writes the rows shown; false when nothing was written.
    bool save();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void applyFilter();
    void updateNames();

    Console &con_;
    LinkLogModel *model_;
    QTableView *table_;
    QComboBox *direction_;
    QComboBox *command_;
    QPushButton *pause_;
    QPushButton *clear_;
    QPushButton *save_;
    QLabel *count_;
    int timerId_ = 0;
};

} // namespace kx
