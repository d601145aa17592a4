// Feeds the title lines a person types (car, customer, installer, notes) and
// a scene's bytes to the tuning sheet's PDF writer.
// Input: byte 0 the language (even: Chinese, odd: English), byte 1 the
// paper; the next bytes up to a 0xFFFF code unit the four title lines as
// UTF-16 (so lone surrogates, controls and characters in no face reach the
// writer), split at U+000B; what follows, repeated to 4096 bytes, the scene
// image. Checked: a sheet is always made; the file starts and ends as a PDF
// does; every object the cross-reference table names starts where it says;
// every stream is as long as its /Length says.
#include "fuzz/fuzz_check.h"
#include "sheet/tuning_sheet.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cstring>
#include <vector>

using namespace kx;

using kx::fuzz::check;

namespace {

// Never destroyed: Qt's own globals go before a static destructor would run.
QGuiApplication *app = nullptr;

void checkStructure(const QByteArray &pdf)
{
    check(pdf.startsWith("%PDF-1.4\n") && pdf.endsWith("%%EOF\n"));
    const int start = pdf.lastIndexOf("startxref\n");
    check(start > 0);
    const int xref = pdf.mid(start + 10).split('\n').value(0).toInt();
    check(xref > 0 && pdf.mid(xref, 5) == "xref\n");
    const QList<QByteArray> lines = pdf.mid(xref).split('\n');
    const int count = lines.value(1).split(' ').value(1).toInt();
    check(count > 4);
    std::vector<int> offsets;
    for (int i = 1; i < count; ++i)
        offsets.push_back(lines.value(2 + i).left(10).toInt());
    offsets.push_back(xref);
    for (int i = 1; i < count; ++i) {
        const int at = offsets[size_t(i - 1)], next = offsets[size_t(i)];
        check(at > 0 && next > at);
        const QByteArray object = pdf.mid(at, next - at);
        check(object.startsWith(QByteArray::number(i) + " 0 obj\n") && object.endsWith("\nendobj\n"));
        const int stream = object.indexOf(">>\nstream\n");
        if (stream < 0)
            continue;
        const int length = object.mid(object.indexOf("/Length ") + 8).split(' ').value(0).toInt();
        check(object.size() - (stream + 10) == length + 10 + 8 && object.endsWith("\nendstream\nendobj\n"));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    SheetContent content;
    content.english = data[0] % 2;
    const Paper paper = data[1] % 2 ? Paper::Letter : Paper::A4;
    QString text;
    size_t at = 2;
    for (; at + 1 < size; at += 2) {
        const char16_t unit = char16_t(data[at] | data[at + 1] << 8);
        if (unit == 0xFFFF) {
            at += 2;
            break;
        }
        text += QChar(unit);
    }
    const QStringList lines = text.split(QChar(0x000B));
    content.title = {lines.value(0), lines.value(1), lines.value(2), lines.value(3)};
    if (at < size) {
        uint8_t *image = content.image.data();
        for (int i = 0; i < kImageSize; ++i)
            image[i] = data[at + size_t(i) % (size - at)];
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString why;
    check(writeSheetPdf(out, content, paper, &why));
    checkStructure(out.data());
    return 0;
}
