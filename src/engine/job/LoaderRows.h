#pragma once
// Row access for the loader: columns looked up once by name, values read by
// visible row index without moving any cursor.
#include "core/data/QMemTable.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace engine
{
class TClassManager;
}
struct TScheduleTables;

// Appends value unless the list holds it already (lists stay in first-seen order).
inline void AddDistinct(std::vector<int32_t> &list, int32_t value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

class TRows
{
public:
    explicit TRows(TQMemTable &table) : m_table(table) {}
    int Count() const { return m_table.Active() ? m_table.RecordCount() : 0; }
    // -1 when the table has no such column.
    int Col(const char *name) const
    {
        return m_table.Active() ? m_table.FieldIndex(QString::fromLatin1(name)) : -1;
    }
    int Int(int row, int col) const
    {
        if (col < 0)
            return 0;
        const QVariant v = m_table.RowValue(row, col);
        // Integer columns read as 64-bit: taken directly, not through
        // QVariant's general conversion, which costs several times more.
        if (v.typeId() == QMetaType::LongLong)
            return int(v.toLongLong());
        if (v.typeId() == QMetaType::Double)
            return int(std::lround(v.toDouble()));
        return v.toInt();
    }
    QString Text(int row, int col) const
    {
        return col < 0 ? QString() : m_table.RowValue(row, col).toString();
    }
    std::string Str(int row, int col) const { return Text(row, col).toStdString(); }

private:
    TQMemTable &m_table;
};

// Rows of a rule table grouped by (order_id, kind column).
class TRuleIndex
{
public:
    TRuleIndex(TQMemTable &table, const char *kindColumn);
    const QVector<int> &Rows(int orderId, int kind) const;
    TRows R;

private:
    QHash<QPair<int, int>, QVector<int>> m_rows;
    QVector<int> m_none;
};

// Lesson ids (class_hours_id above 0) of the class-hours lines whose column
// holds a value, indexed per column on first use.
class TLessonLookup
{
public:
    explicit TLessonLookup(TQMemTable &lines);
    // Lessons of the lines whose column equals value, in line order, distinct.
    const std::vector<int32_t> &ByValue(const char *column, int value);
    // Lessons of the lines with this class and teacher.
    const std::vector<int32_t> &ByClassTeacher(int classId, int teacherId);
    // The class of a lesson's first line (0 when unknown).
    int ClassOf(int32_t lesson) const { return m_lessonClass.value(lesson); }

private:
    TRows m_rows;
    int m_lesson;
    QHash<QString, QHash<int, std::vector<int32_t>>> m_byColumn;
    QHash<QPair<int, int>, std::vector<int32_t>> m_byClassTeacher;
    bool m_classTeacherBuilt = false;
    QHash<int32_t, int> m_lessonClass;
    std::vector<int32_t> m_none;
};

// Steps 6 to 10 of the load: forbidden slots, mutual exclusions, limits.
void LoadForbiddenSlots(engine::TClassManager &store, TScheduleTables &t, TLessonLookup &lessons);
void LoadMutexRules(engine::TClassManager &store, TScheduleTables &t, TLessonLookup &lessons);
void LoadLimits(engine::TClassManager &store, TScheduleTables &t);
