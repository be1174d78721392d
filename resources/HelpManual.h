#pragma once
#include <QByteArray>

// The user manual the program carries: a PDF packed as one zstd frame (it
// begins 28 B5 2F FD), rendered at build time from resources/help/manual.md.
QByteArray HelpManualZst();
