#pragma once
// Timetable data shared by the timetable sheets, prints and exports: the
// report queries and the text of one timetable cell (the period-type helpers
// come from the grids).
#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

#include "grids/base/TimeTypes.h"

class TQMemTable;
class TRemoteApi;

void BuildReportWeekdayQuery(QString &where, QString &fields);
void BuildReportPeriodQuery(QString &where, QString &fields);
void BuildReportLessonQuery(QString &where, QString &fields);
void BuildReportSchoolMarkQuery(QString &where, QString &fields);
void BuildReportClassMarkQuery(QString &where, QString &fields);
void BuildReportClassQuery(const QString &filter, QString &where, QString &fields);
void BuildReportTeacherQuery(const QString &filter, QString &where, QString &fields);
void BuildReportPlaceQuery(const QString &filter, QString &where, QString &fields);

// One request with the six queries; keyField "class_id", "teacher_id" or
// "place_id" chooses the objects. False when the request failed.
bool LoadTimetableData(TRemoteApi &api, TQMemTable &weekdays, TQMemTable &periods, TQMemTable &objects,
                       TQMemTable &schoolMarks, TQMemTable &classMarks, TQMemTable &lessons,
                       const QString &filter, const QString &keyField);

struct TCellShow {
    bool Class = false;
    bool Course = false;
    bool Teacher = false;
    bool Place = false;
};

// singleRow: the current row's names; else every visible row from the first,
// class, course and teacher names joined by "|", the first row's place.
void BuildCellText(TQMemTable &lessons, bool showClass, bool showCourse, bool showTeacher, bool showPlace,
                   bool singleRow, QString &text);

// The cells of one sheet or print: marks and lessons indexed once per build,
// so each cell costs a hash look-up instead of a filtered search.
class TTimetableCells
{
public:
    TTimetableCells(TQMemTable &schoolMarks, TQMemTable &classMarks, TQMemTable &lessons,
                    const QString &keyField);

    struct Content {
        QString Text;
        int FirstLesson = 0; // class_hours_id of the first lesson shown, 0 for marks and empty cells
        int LessonCount = 0;
    };
    // Content of object, period, weekday (ids): school mark, then class mark
    // (class timetables only), then the lessons (first or all).
    Content CellContent(int objectId, int periodId, int weekdayId, const TCellShow &show,
                        bool allLessonsInSlot) const;

    // The cell text of the given visible rows (the first gives the place).
    static QString composeFrom(TQMemTable &lessons, const QVector<int> &rows, const TCellShow &show);

private:
    static quint64 slotKey(int periodId, int weekdayId);

    TQMemTable &m_lessons;
    bool m_classMarks;
    QHash<quint64, QString> m_school;
    QHash<QPair<int, quint64>, QString> m_class;
    QHash<QPair<int, quint64>, QVector<int>> m_lessonRows; // visible rows, table order
};
