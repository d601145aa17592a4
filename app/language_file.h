// The one persisted setting: the interface language. The file holds 4096
// bytes; all of them 0x55 ('U') selects English, anything else Chinese.
#pragma once

#include <QString>

namespace kx {

constexpr int kLanguageFileSize = 4096;
constexpr char kLanguageEnglishByte = 0x55;

// "<dir of the executable>/Kestrix.LG"
QString languageFilePath();
// True only when the file exists and its first 4096 bytes are all 0x55.
bool languageFileSelectsEnglish(const QString &path);

} // namespace kx
