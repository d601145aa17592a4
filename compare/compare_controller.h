// The compares: the console with the machine (Option menu) and any two of a
// scene file, a scene of an all-scenes file, the console and the machine
// (scene menu). The machine is read live into the read chain's own image,
// never into the store. One dialog of each kind at a time.
//
// "Send the console's values" sends the commands that carry the differing
// fields and compares again; "Take the machine's values" stores them as the
// gesture of its click (one undo step) and sends nothing. Fields the machine
// changes by itself (its knob, its automatic switch) are listed apart; the
// console's values of those a command carries are sent too.
#pragma once

#include "compare/image_compare.h"
#include "model/param_image.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <vector>

namespace kx {

struct Console;
struct MainForm;
class LinkController;
class CompareDialog;

class CompareController : public QObject
{
    Q_OBJECT

public:
    CompareController(Console &con, MainForm &form, LinkController &link, QObject *parent = nullptr);
    ~CompareController() override;

    // Option menu: refused while busy or not read back.
    void compareWithMachine();
    // Scene menu.
    void compareFiles();

    CompareDialog *machineDialog() const;
    CompareDialog *filesDialog() const;
    // The last result each dialog shows; its actions act on its own rows.
    const compare::Comparison &machineResult() const { return machineLast_; }
    const compare::Comparison &filesResult() const { return filesLast_; }

    void sendConsoleValues();
    void takeMachineValues();

signals:
    // The store took the machine's values at these offsets: the views show them.
    void storeTaken(const std::vector<uint16_t> &offsets);
    // A compare with the machine is shown (machineResult() holds it).
    void compared();

private:
    enum class Waiting { Nothing, Machine, Files };
    bool readMachine(Waiting why);
    void liveReadDone();
    void readEnded();
    void showMachineCompare();
    void compareFilesNow();
    void chooseFile(int side);
    compare::Options options(bool machineSetApart) const;
    // The image and name of side k of the files compare; false with a notice.
    bool sideImage(int k, ParamImage &out, QString &name);

    Console &con;
    MainForm &form;
    LinkController &link;
    Waiting waiting_ = Waiting::Nothing;
    ParamImage machine_;
    compare::Comparison machineLast_;
    compare::Comparison filesLast_;
    QPointer<CompareDialog> machineDialog_;
    QPointer<CompareDialog> filesDialog_;
    QString files_[2]; // the scene file of each side of the files compare
    int sides_[2] = {0, 1};
};

} // namespace kx
