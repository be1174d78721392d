#pragma once
// What a timetable tool's write came to: the refusals that stopped it
// (nothing written), or the batch that ran, with the objects it left out.
#include <QString>
#include <QStringList>

struct TToolOutcome {
    QStringList Refusals; // each one bullet line; nothing was written
    bool Written = false; // the batch ran and committed
    QString Error;        // the data layer's text when the batch failed
    QStringList Notes;    // lines shown beside the success (left-out objects)
    int Count = 0;        // lessons placed
};
