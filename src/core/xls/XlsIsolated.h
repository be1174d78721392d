#pragma once
// Reads a .xls workbook in a short-lived program of its own
// (courseschedule-xlsread, built beside the program), so that a fault of the
// system's .xls library (FreeXL) can take down only that program: a crash, a
// hang or a runaway allocation there becomes a refusal here, and the user's
// work stays. The reading program limits its own memory; this side limits its
// time and the size of its answer and checks every byte of it.
#include <QString>

class TXLWorkbook;

struct TXlsReadLimits {
    qint64 memoryBytes = 512LL * 1024 * 1024; // address space of the reading program
    int timeoutMs = 20000;                    // wall clock, start to exit
    qint64 answerBytes = 256LL * 1024 * 1024; // largest answer taken
};

// Fills `book` (cleared first), or answers false with `msg` and no sheets.
// Synchronous; safe to call from any thread.
bool ReadXlsIsolated(const QString &fileName, TXLWorkbook &book, QString &msg,
                     const TXlsReadLimits &limits = TXlsReadLimits());

// Fuzz targets read in this process instead: there the sanitizers watch the
// library itself, and an input costs no process start.
void SetXlsReadInProcess(bool inProcess);

// The reading program: beside the running program, else where the build put it.
QString XlsReaderProgram();
// Tests put another program in its place; an empty text restores the default.
void SetXlsReaderProgram(const QString &path);
