#pragma once
// Print data of timetables: a master row per class, teacher or place and a
// detail row holding every cell of its week ("cell1" … "cellN", period by
// period, weekday by weekday), sent to the report service.
#include "timetable/TimetableData.h"

#include <QString>

class TQMemTable;
class TRemoteApi;

struct TTimetablePrintOptions {
    QString Filter;
    QString KeyField; // "class_id", "teacher_id", "place_id"
    QString Category; // "classtimetable", "teachertimetable", "placetimetable"
    bool ChooseTemplate = false;
    TCellShow Show;
    bool ShowTimes = false;
    bool AllLessonsInSlot = false;
};

// Fills master and detail from the loaded tables (exposed for checking the
// print tables without a report service). cellCaptions gets each cell's
// weekday and period ("星期一上午第1节"), as the designer's field tree shows
// it. False when the query failed.
bool BuildTimetablePrintTables(TRemoteApi &api, const TTimetablePrintOptions &options, TQMemTable &master,
                               TQMemTable &detail, QStringList *cellFields = nullptr,
                               QStringList *cellCaptions = nullptr);

// The title of a print, which also names its exported files: the kind of
// timetable ("班级课程表", "教师课程表", "场地课程表"), followed by "-" and the
// object's name when the print holds one object.
QString TimetablePrintTitle(const QString &keyField, const TQMemTable &master);

// Builds the print tables and sends one master-detail print request.
// Nothing is sent when the query fails. False when the query failed or the
// report service refused the print; its text then goes to refusal.
bool PrintTimetables(TRemoteApi &api, const TTimetablePrintOptions &options, QString *refusal = nullptr);
