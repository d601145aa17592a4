/*
 * Reads both scene addresses into images, compares them with default options and appends one line
 * per differing row, returning agree, differ or refused.
 */
#include "compare/diff_command.h"

#include "compare/image_compare.h"
#include "model/scene_address.h"

namespace kx {

int runDiffCommand(const QString &a, const QString &b, QStringList *lines, QString *why)
{
    ParamImage images[2];
    const QString names[2] = {a, b};
    // The first side that fails to read stops the run; readSceneImage has filled why.
    for (int k = 0; k < 2; ++k)
        if (!readSceneImage(parseSceneAddress(names[k]), images[k], why))
            return kDiffRefused;
    const compare::Comparison c = compare::compareImages(images[0], images[1]);
    for (const compare::Row &row : c.rows)
        lines->append(c.line(row));
    return c.agree() ? kDiffAgree : kDiffDiffer;
}

} // namespace kx
