#pragma once
// The reads and writes of the bulk mark dialogs, apart from their widgets:
// the groups a dialog lists, the teaching periods of the chosen kinds, and
// the one-batch clear and copy of slot marks. Every where text is built from
// integers only.
#include <QList>
#include <QString>

class TQMemTable;
class TRemoteApi;
struct TMarkModel;

// Defines the dialogs' group table: id, order_id, checked, name (512).
void DefineMarkGroupTable(TQMemTable &table);
// The groups of one kind, every one of them (active or not), in display
// order; exceptId > 0 leaves that group out. checked 0, order_id = id; the
// table is closed when no group is found.
bool LoadMarkGroups(TRemoteApi &api, const TMarkModel &model, int kind, int exceptId, TQMemTable &groups);
// The ids of the rows whose "checked" is 1, in row order.
QList<int> TickedGroupIds(const TQMemTable &groups);

// Loads the active teaching periods into periods, filtered by the chosen
// kinds of period (morning reading, regular lessons, evening study), and
// answers "section_period_id in(..)" over them; empty when none is left.
QString TeachingPeriodCondition(TRemoteApi &api, TQMemTable &periods, bool morning, bool regular,
                                bool evening);

// Deletes the marks of the groups at the periods of the condition, on every
// weekday and every group index, in one batch.
bool DeleteGroupMarks(TRemoteApi &api, const TMarkModel &model, const QList<int> &groupIds,
                      const QString &periodCondition, QString &msg);

// The marks of a group that hold (value above 0): id, section_period_id,
// weekly_id, the value column and, by group index, group_index.
bool LoadSourceMarks(TRemoteApi &api, const TMarkModel &model, int sourceId, TQMemTable &marks);
// Writes every source mark, with its value (and group index), onto each
// target other than the source, in one batch: a target's row at that slot
// is updated, a missing one inserted; its other marks stay.
bool CopyMarksToGroups(TRemoteApi &api, const TMarkModel &model, const TQMemTable &marks, int sourceId,
                       const QList<int> &targetIds, QString &msg);
