// The one persisted setting: the interface language. The file holds 4096
// bytes; all of them 0x55 ('U') selects English, anything else Chinese. The
// language items write 4096 x 0x55 or 4096 x 0xAA.
#pragma once

#include <QString>

namespace kx {

constexpr int kLanguageFileSize = 4096;
constexpr char kLanguageEnglishByte = 0x55;
constexpr char kLanguageChineseByte = char(0xAA);

// "<dir of the executable>/Kestrix.LG"
QString languageFilePath();

// Where the console keeps its language choice.
struct LanguageFiles {
    QString file;     // read at start and written by the language items
    QString fallback; // read at start when `file` does not exist; never written
};
// The file beside the executable, unless that directory cannot be written
// (an installed program): then "Kestrix.LG" in the user's configuration
// directory, which is also the one used whenever it exists. A file beside the
// executable is still read while the user has made no choice of their own.
LanguageFiles chooseLanguageFiles(const QString &executableDir, const QString &configDir,
                                  bool executableDirWritable);

// True only when the file exists and its first 4096 bytes are all 0x55.
bool languageFileSelectsEnglish(const QString &path);
// Writes the choice in one piece (a failed write leaves the old file as it
// was); creates the file's directory when missing. False when nothing was written.
bool writeLanguageFile(const QString &path, bool english);

} // namespace kx
