/*
 * Shows one comparison in a four-column table, plus either the send and take buttons or, for a
 * files compare, two side pickers and a Compare button. Choices leave only as signals.
 * showComparison passes the rows to the inner model, which lists them with a heading line before
 * each section that is not Field. It then spans those headings across the table and writes the
 * summary. setReading locks the buttons while a read runs, and it runs again after each result so
 * the new hasRows_ takes effect. Cell texts are made only when the view asks, through the
 * Comparison's label and value methods.
 */
#include "compare/compare_dialog.h"

#include "app/console.h"
#include "forms/dialog_look.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QAbstractTableModel>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace kx {

// The rows of a comparison with a heading before the machine's own fields and
// before the reserved bytes; each row's words are made when the view asks.
class CompareDialog::RowModel : public QAbstractTableModel
{
public:
    RowModel(CompareDialog &dialog) : QAbstractTableModel(&dialog), dialog_(dialog) {}

    // Builds lines_ by walking the rows in order and putting a heading entry, -1 - section,
    // wherever the section changes to one other than Field. With sections Field, Field,
    // SetOnMachine, Reserved, lines_ becomes 0, 1, -2, 2, -3, 3. The reset brackets make attached
    // views drop what they hold. c_ is a copy because data() reads the rows long after this
    // returns.
    void show(const compare::Comparison &c, const QString &aName, const QString &bName)
    {
        beginResetModel();
        c_ = c;
        // The fourth head is left empty; that column only flags rows that cannot be sent.
        heads_ = QStringList{dialog_.text("项目", "Field"), aName, bName, QString()};
        lines_.clear();
        lines_.reserve(c_.rows.size() + 2);
        // Starts at -1, so the first non-Field row always gets its heading, even when no Field
        // rows come before it.
        int section = -1;
        for (size_t k = 0; k < c_.rows.size(); ++k) {
            const compare::Row &r = c_.rows[k];
            if (r.section != section && r.section != compare::Row::Field)
                lines_.push_back(-1 - int(r.section));
            section = r.section;
            lines_.push_back(int(k));
        }
        endResetModel();
    }
    // Lines outside the table count as not headings, so the span loop cannot index past lines_.
    bool isHeading(int line) const { return line >= 0 && line < int(lines_.size()) && lines_[size_t(line)] < 0; }

    // A flat table: only the invisible root has rows, so no cell has children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < heads_.size())
            return heads_[section];
        return QVariant();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(lines_.size()))
            return QVariant();
        const int line = lines_[size_t(index.row())];
        // A heading fills only column 0 in bold; the dialog spans it over all four columns.
        if (line < 0) {
            if (index.column() != 0)
                return QVariant();
            if (role == Qt::FontRole) {
                QFont bold = dialog_.font();
                bold.setBold(true);
                return bold;
            }
            if (role != Qt::DisplayRole)
                return QVariant();
            // -1 - line gives the section back: -2 becomes 1, SetOnMachine. Every other heading is
            // the reserved one, because Field rows never get a heading.
            return -1 - line == compare::Row::SetOnMachine ? dialog_.text("机器自己设置的", "Set on the machine")
                                                          : dialog_.text("保留字节", "Reserved bytes");
        }
        if (role != Qt::DisplayRole)
            return QVariant();
        const compare::Row &r = c_.rows[size_t(line)];
        switch (index.column()) {
        case 0: return c_.label(r);
        case 1: return c_.aText(r);
        case 2: return c_.bText(r);
        default:
            // Only the machine dialog flags rows no command carries. Reserved rows are always
            // unsendable, so each of them is flagged there.
            return dialog_.kind() == WithMachine && !r.sendable ? dialog_.text("无法发送", "cannot be sent")
                                                                : QVariant();
        }
    }

private:
    CompareDialog &dialog_;
    compare::Comparison c_;
    QStringList heads_;
    std::vector<int> lines_; // a row index, or -1 - section for a heading
};

CompareDialog::CompareDialog(Kind kind, Console &con, QWidget *parent) : QDialog(parent), kind_(kind), con_(con)
{
    form::giveDialogLook(this);
    setObjectName(kind == WithMachine ? QStringLiteral("CompareWithMachine") : QStringLiteral("CompareFiles"));
    setWindowTitle(kind == WithMachine ? text("与机器比较", "Compare with machine")
                                       : text("比较场景文件", "Compare scene files"));
    resize(760, 480);
    auto *layout = new QVBoxLayout(this);

    // Only a files dialog builds the pickers. In a machine dialog sides_, scenes_ and files_ stay
    // null, so sideBox, sceneBox, showFile and setSide are not for it.
    if (kind == Files) {
        auto *grid = new QGridLayout;
        for (int k = 0; k < 2; ++k) {
            sides_[k] = new QComboBox(this);
            sides_[k]->addItems({text("控制台", "Console"), text("机器（现在读取）", "Machine (read now)"),
                                 text("场景文件…", "Scene file…")});
            // A starts on the console and B on the machine; the combo index is the Side value.
            sides_[k]->setCurrentIndex(k == 0 ? ConsoleSide : MachineSide);
            scenes_[k] = new QSpinBox(this);
            scenes_[k]->setRange(1, 9);
            scenes_[k]->setPrefix(text("场景 ", "scene "));
            // Stays hidden until showFile reports an all-scenes file.
            scenes_[k]->hide();
            files_[k] = new QLabel(this);
            grid->addWidget(new QLabel(k == 0 ? QStringLiteral("A") : QStringLiteral("B"), this), k, 0);
            grid->addWidget(sides_[k], k, 1);
            grid->addWidget(files_[k], k, 2);
            grid->addWidget(scenes_[k], k, 3);
            // activated fires only on a user choice. "Scene file…" asks the controller through
            // fileWanted; console or machine clears the file name and hides the scene box.
            connect(sides_[k], QOverload<int>::of(&QComboBox::activated), this, [this, k](int index) {
                if (index == FileSide)
                    emit fileWanted(k);
                else
                    showFile(k, QString(), false);
            });
        }
        grid->setColumnStretch(2, 1);
        compare_ = new QPushButton(text("比较", "Compare"), this);
        // The Compare button spans both side rows.
        grid->addWidget(compare_, 0, 4, 2, 1);
        connect(compare_, &QPushButton::clicked, this, &CompareDialog::compareWanted);
        layout->addLayout(grid);
    }

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("CompareSummary"));
    layout->addWidget(summary_);
    table_ = new QTableView(this);
    model_ = new RowModel(*this);
    table_->setModel(model_);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    // Widths from the rows in view and a few more, never from every row.
    table_->horizontalHeader()->setResizeContentsPrecision(50);
    table_->horizontalHeader()->hide(); // no heads before the first result
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(table_, 1);

    auto *buttons = new QHBoxLayout;
    if (kind == WithMachine) {
        send_ = new QPushButton(text("发送控制台的值", "Send the console's values"), this);
        take_ = new QPushButton(text("采用机器的值", "Take the machine's values"), this);
        buttons->addWidget(send_);
        buttons->addWidget(take_);
        connect(send_, &QPushButton::clicked, this, &CompareDialog::sendWanted);
        connect(take_, &QPushButton::clicked, this, &CompareDialog::takeWanted);
    }
    buttons->addStretch(1);
    auto *close = new QPushButton(text("关闭", "Close"), this);
    close->setObjectName(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Sets the first button state: send and take start disabled because no result has shown rows
    // yet.
    setReading(false);
}

QString CompareDialog::text(const char *chinese, const char *english) const
{
    // The console picks the language, so the dialog's words follow the language in force when each
    // text is made.
    return con_.text(QString::fromUtf8(chinese), QString::fromUtf8(english));
}

void CompareDialog::showComparison(const compare::Comparison &c, const QString &aName, const QString &bName)
{
    model_->show(c, aName, bName);
    // Old spans are cleared first, because heading lines move from one result to the next.
    table_->clearSpans();
    for (int line = 0; line < model_->rowCount(); ++line)
        if (model_->isHeading(line))
            table_->setSpan(line, 0, 1, 4);
    table_->horizontalHeader()->show();
    // Column 0 is made Interactive just long enough to size it to its contents, then goes back to
    // Stretch to take the spare width.
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    const int fields = c.count(compare::Row::Field), machine = c.count(compare::Row::SetOnMachine),
              reserved = c.count(compare::Row::Reserved);
    // agree() means no rows at all, including machine-set fields and reserved bytes.
    if (c.agree()) {
        summary_->setText(kind_ == WithMachine ? text("控制台与机器一致", "Console and machine agree")
                                               : text("%1 与 %2 一致", "%1 and %2 agree").arg(aName, bName));
    } else {
        // Only nonzero counts are named: 3 fields, 0 machine and 2 reserved give "3 fields differ,
        // 2 reserved bytes differ".
        QStringList parts;
        if (fields)
            parts << text("%1 项不同", "%1 fields differ").arg(fields);
        if (machine)
            parts << text("%1 项由机器设置", "%1 set on the machine").arg(machine);
        if (reserved)
            parts << text("%1 个保留字节不同", "%1 reserved bytes differ").arg(reserved);
        summary_->setText(parts.join(QStringLiteral(", ")));
    }
    hasRows_ = !c.agree();
    // Applies the new hasRows_ to the buttons; if a read is still marked, the summary goes back to
    // the reading notice.
    setReading(reading_);
}

QString CompareDialog::summary() const { return summary_->text(); }

void CompareDialog::setReading(bool reading)
{
    reading_ = reading;
    if (reading)
        summary_->setText(text("正在读取机器…", "Reading the machine…"));
    // Each button exists in only one kind of dialog, so each is checked before use.
    if (send_)
        send_->setEnabled(!reading && hasRows_);
    if (take_)
        take_->setEnabled(!reading && hasRows_);
    if (compare_)
        compare_->setEnabled(!reading);
}

void CompareDialog::showFile(int k, const QString &name, bool allScenes)
{
    files_[k]->setText(name);
    scenes_[k]->setVisible(allScenes);
}

void CompareDialog::setSide(int k, Side side)
{
    // The blocker keeps the combo's change signals quiet while the side is put back.
    const QSignalBlocker quiet(sides_[k]);
    sides_[k]->setCurrentIndex(side);
}

} // namespace kx
