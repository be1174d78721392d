#pragma once
// Timetable snapshots: a named copy of the scheduled timetable (every cell of
// schedule type 2, marker cells included, with their lock and rule marks)
// together with the lock states of classes, teachers and places. Each routine
// reads through one query request and writes through one command batch (one
// transaction).
#include <QDateTime>
#include <QList>
#include <QString>

class TRemoteApi;

// "【yyyy-mm-dd hh:mm:ss】课表快照" for the moment.
QString SnapshotName(const QDateTime &moment);

// Takes a snapshot; True when one was written. No scheduled cell: False,
// nothing written. `snapshotId`, when given, receives the new record's id.
bool SaveTimetableSnapshot(TRemoteApi &api, int *snapshotId = nullptr, QString *msg = nullptr,
                           const QDateTime &moment = QDateTime::currentDateTime());

// Puts the snapshot back in place of the scheduled timetable: scheduled cells
// are replaced by exactly the saved ones (one per class, period and weekday),
// every lock is cleared and the saved locks are set again. Cells fixed by hand
// stay. A snapshot without lines changes nothing (False).
bool RestoreTimetableSnapshot(TRemoteApi &api, int snapshotId, QString *msg = nullptr,
                              bool showErrors = true);
