#pragma once

// Reads and writes of week-slot lines (one row per period and weekday) shared
// by the rule grids whose lines hold one value per slot.

#include "grids/course/CourseGridData.h"

#include <QHash>
#include <QList>
#include <QString>

class TQMemTable;
class TRemoteApi;

// The values of a line table keyed by CellKey of its slot.
QHash<QString, int> LineValuesBySlot(const TQMemTable &t, const QString &valueField);

// "(section_period_id=.. and weekly_id=..) or ..." for the given cells.
QString SlotListWhere(const QList<TCourseGridData> &cells);

// Sets the slot and its value on the api's current write group.
void SetSlotValue(TRemoteApi &api, int sectionPeriodId, int weeklyId, const QString &valueField, int value);

// Whether every cell free of a school-wide mark shows what is stored;
// flagOnly compares stored values as set/unset.
bool FreeCellsMatchStored(const QHash<QString, TCourseGridData> &cells, const QHash<QString, int> &stored,
                          int (*ownValue)(const TCourseGridData &), bool flagOnly);

// Whether the header row of a rule still exists.
bool RuleHeaderExists(TRemoteApi &api, const QString &headerModel, int ruleId);

// Empties the tables, so that nothing half-loaded reaches the cells.
void EmptyLineTables(const QList<TQMemTable *> &tables);
