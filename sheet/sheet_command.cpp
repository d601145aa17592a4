/*
 * Makes a sheet from a scene address: the address is parsed, its image read, then the sheet is
 * saved as a PDF on A4 or Letter paper. Either failing step returns kSheetRefused, with `why`
 * passed on to that step.
 */
#include "sheet/sheet_command.h"

#include "model/scene_address.h"
#include "sheet/tuning_sheet.h"

namespace kx {

int runSheetCommand(const SheetCommand &command, QString *why)
{
    const SceneAddress address = parseSceneAddress(command.input);
    SheetContent content;
    if (!readSceneImage(address, content.image, why))
        return kSheetRefused;
    content.english = command.english;
    content.sceneFile = sceneAddressName(address);
    if (!saveSheetPdf(command.output, content, command.letter ? Paper::Letter : Paper::A4, why))
        return kSheetRefused;
    return 0;
}

} // namespace kx
