// The link log's entries as text: for its window and its saved file.
#pragma once

#include "link/link_log.h"

#include <QString>

namespace kx::linklog {

struct EntryText {
    QString time;      // ms since the program started: "1234.5"
    QString direction; // "out" / "in"
    QString command;   // "CMD_EQ_BAND", "RPT_SYNC_BLOCK"; empty for skipped bytes
    QString fields;    // "CH3 band 12: 1000 Hz, -3.0 dB, Q 3.0"
    QString problem;   // "bad checksum", "repeated after its countdown", ...
};

bool isSent(const LinkLog::Entry &e);
// The command's or report's name alone (what the window filters by).
QString commandName(const LinkLog::Entry &e);
EntryText textOf(const LinkLog::Entry &e, bool english = true);
// The five texts separated by tabs, for the saved file.
QString lineOf(const LinkLog::Entry &e, bool english = true);

} // namespace kx::linklog
