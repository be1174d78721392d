#pragma once
// Clean-up of rows that lost the record they belong to, so that deletes,
// views and scheduling runs do not meet them. Each routine counts what it is
// about to remove in one request, then removes it in one command batch (one
// transaction).
#include <QList>
#include <QPair>
#include <QString>

class TRemoteApi;

struct TCleanupResult {
    bool Ok = false;
    QString Message;                    // the data layer's text when a step failed
    QList<QPair<QString, int>> Removed; // model, rows removed, in batch order
    int Total() const
    {
        int n = 0;
        for (const auto &r : Removed)
            n += r.second;
        return n;
    }
};

// Removes timetable cells, merged-class lines and cross-class lines without a
// lesson, objects and lines of rule records that no longer exist, and the
// invigilation exclusions not in use. True when the batch ran.
bool DeleteOrphanedRows(TRemoteApi &api, TCleanupResult *result = nullptr, bool showErrors = true);

// Removes plan rows without class, course or teacher names (blank counts as
// empty) together with their lines, merged-class and cross-class lines,
// substitution lines and timetable cells. True when such rows were found and
// the batch ran.
bool DeleteIncompleteClassHours(TRemoteApi &api, TCleanupResult *result = nullptr, bool showErrors = true);
