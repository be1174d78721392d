#pragma once
// The whole-school tables of the scheduled timetable: one row per active
// class, teacher or place, one text field per weekday and period holding the
// lesson of that slot, and for teachers the lessons counted by period kind.
#include "timetable/stats/SlotAxis.h"

#include <QString>

class TQMemTable;
class TRemoteApi;

enum class TSchoolTableKind { Class, Teacher, Place };

// The three display items of a kind's "显示" list, in order.
QStringList SchoolTableShowItems(TSchoolTableKind kind);

struct TSchoolTableQuery {
    TSchoolTableKind Kind = TSchoolTableKind::Class;
    // Appended to the row query's where text (grades of classes; the
    // teacher-id filter of teachers).
    QString RowCondition;
    // Appended to the timetable query's where text.
    QString TimetableCondition;
    // Display items 1 to 3 ticked.
    bool Show[3] = {true, true, false};
};

// " and (class_hours_id in(...)) " over the lessons whose plan lines match
// condition; empty when condition is. No matching line gives a clause that
// matches nothing: a choice that fits no lesson shows no lesson.
bool PlanLineFilter(TRemoteApi &api, const QString &condition, QString &out, QString &msg);
// " and (id in(...)) " over the teachers of the matching plan lines, in the
// same way.
bool TeacherIdFilter(TRemoteApi &api, const QString &condition, QString &out, QString &msg);

// Key and name fields of a kind's rows.
QString SchoolTableKeyField(TSchoolTableKind kind);
QString SchoolTableNameField(TSchoolTableKind kind);
// The result table's fields for the axis (open, empty).
void DefineSchoolTableFields(TSchoolTableKind kind, const TSlotAxis &axis, TQMemTable &table);
// Cell parts joined as the tables show them: the first ticked part starts the
// text, each later non-empty part follows after a line break.
QString JoinCellParts(const QStringList &parts, const bool show[3]);
// The lines of a cell's text, each part whole; none for an empty cell.
QStringList SchoolTableCellLines(const QString &text);
// Runs the kind's queries and fills result (fields defined here); false with
// msg when the request failed (shown already; result stays empty).
bool QuerySchoolTable(TRemoteApi &api, const TSlotAxis &axis, const TSchoolTableQuery &query,
                      TQMemTable &result, QString &msg);
