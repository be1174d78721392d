#pragma once
// The lesson-count summary: weekly hours of the teaching plan grouped by any
// mix of teacher, course, class, teacher group and place.
#include <QList>
#include <QString>
#include <QStringList>

class TQMemTable;
class TRemoteApi;

struct TLessonDimension {
    QString Caption;   // column title and export header
    QString NameField; // shown
    QString IdField;   // travels with the row, keys the export's row choice
};
// Teacher, course, class, teacher group, place: in this order.
const QList<TLessonDimension> &LessonDimensions();

// Name and id field of every ticked dimension in order, joined by commas.
QString BuildLessonGroupFields(const QList<bool> &ticked);
// The id fields of the ticked dimensions: the key of a result row.
QStringList LessonKeyFields(const QList<bool> &ticked);
// Where and field texts of the query on the plan lines; filter is a list of
// " and (...) " clauses.
void BuildLessonCountQuery(const QString &groupFields, const QString &filter, QString &where,
                           QString &fields);
// The result table's fields, before any query (the grid binds to them).
void DefineLessonCountFields(TQMemTable &table);
// One query into result; false with msg when it failed (shown already).
bool QueryLessonCounts(TRemoteApi &api, const QString &groupFields, const QString &filter, TQMemTable &result,
                       QString &msg);
