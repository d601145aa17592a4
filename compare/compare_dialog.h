// The table of a compare: one row a differing field, named by the field
// table and shown in display units, with the fields the machine changes by
// itself and the reserved bytes in sections of their own. Two kinds: the
// compare with the machine (with its two actions) and the compare of any two
// of a scene file, a scene of an all-scenes file, the console and the machine.
// A view: the compare controller fills it and acts on its signals.
#pragma once

#include "compare/image_compare.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

namespace kx {

struct Console;

class CompareDialog : public QDialog
{
    Q_OBJECT

public:
    enum Kind { WithMachine, Files };
    // What one side of a files compare is.
    enum Side { ConsoleSide, MachineSide, FileSide };

    CompareDialog(Kind kind, Console &con, QWidget *parent = nullptr);
    Kind kind() const { return kind_; }

    // Fills the table; the column heads name the two sides.
    void showComparison(const compare::Comparison &c, const QString &aName, const QString &bName);
    // A read runs: the actions wait.
    void setReading(bool reading);
    // The summary line above the table ("3 fields differ", "Console and machine agree").
    QString summary() const;

    // The table: a view over the rows, whose words are made for the rows in view.
    QTableView *table() const { return table_; }
    QPushButton *sendButton() const { return send_; }
    QPushButton *takeButton() const { return take_; }
    QPushButton *compareButton() const { return compare_; }

    // Files compare: the side chosen for A (0) or B (1), the .ALL scene box,
    // the file name shown.
    QComboBox *sideBox(int k) const { return sides_[k]; }
    QSpinBox *sceneBox(int k) const { return scenes_[k]; }
    void showFile(int k, const QString &name, bool allScenes);
    // Puts side k back to `side` without announcing it (a refused file).
    void setSide(int k, Side side);

signals:
    void sendWanted();
    void takeWanted();
    void compareWanted();
    // Files compare: side k became "Scene file…".
    void fileWanted(int k);

private:
    QString text(const char *chinese, const char *english) const;

    Kind kind_;
    Console &con_;
    QLabel *summary_;
    QTableView *table_;
    class RowModel;
    RowModel *model_;
    QPushButton *send_ = nullptr;
    QPushButton *take_ = nullptr;
    QPushButton *compare_ = nullptr;
    QComboBox *sides_[2] = {nullptr, nullptr};
    QSpinBox *scenes_[2] = {nullptr, nullptr};
    QLabel *files_[2] = {nullptr, nullptr};
    bool reading_ = false;
    bool hasRows_ = false;
};

} // namespace kx
