// Where a scene image comes from on the command line: a single-scene file
// ("CAR.SCE"), or one scene of an all-scenes file ("CAR.ALL:3"). Used by the
// tuning sheet's offline mode and by anything else that names a scene file.
#pragma once

#include "model/param_image.h"

#include <QString>

namespace kx {

constexpr qint64 kSceneFileSize = kImageSize;                // .SCE: one image
constexpr qint64 kAllScenesFileSize = kImageSize * kSceneSlots; // .ALL: nine images in slot order

struct SceneAddress {
    QString path;
    // Whether a scene was named after the last colon, and which, as written
    // (it may lie outside 1..9; readSceneImage refuses it). Without one the
    // file is a single image (.SCE).
    bool hasScene = false;
    qint64 scene = 0;
};

// Splits "FILE.ALL:N": the text after the last colon is the scene when it is
// only digits (so "C:\cars\a.SCE" is a path). Digits too many for a number
// read as a scene outside 1..9.
SceneAddress parseSceneAddress(const QString &text);

// Reads the image the address names. A single-scene file must be exactly
// 4096 bytes; a scene of an all-scenes file needs a file of exactly 36864
// bytes and a scene 1..9. False with a one-line reason naming the file.
bool readSceneImage(const SceneAddress &address, ParamImage &out, QString *why);

// "CAR.ALL:3" or "CAR.SCE": the file's name (no folder) and the scene.
QString sceneAddressName(const SceneAddress &address);

} // namespace kx
