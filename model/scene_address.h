// Where a scene image comes from or goes to on the command line: a
// single-scene file ("CAR.SCE"), or one scene of an all-scenes file
// ("CAR.ALL:3"). Used by the tuning sheet's offline mode, --diff, kestrix-eq
// and anything else that names a scene file.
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

// Writes `image` where the address names, by the same rule as reading:
// - without a scene, a single-scene file of exactly 4096 bytes. A target
//   that is an all-scenes file (named ".ALL", or an existing file of
//   36864 bytes) is refused, so that one scene never replaces nine;
// - with a scene 1..9, that scene of an all-scenes file: the existing
//   target, else a copy of `seed` (an all-scenes file to start from, e.g.
//   the one the image was read from; none when empty). The other eight
//   scenes stay byte for byte as they were.
// The file is written by writeOutputFile (model/output_file.h). False with a
// one-line reason naming the file; a refused target is left untouched.
bool writeSceneImage(const SceneAddress &address, const ParamImage &image, QString *why,
                     const QString &seed = QString());

// "CAR.ALL:3" or "CAR.SCE": the file's name (no folder) and the scene.
QString sceneAddressName(const SceneAddress &address);

} // namespace kx
