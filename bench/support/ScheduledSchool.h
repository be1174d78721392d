#pragma once
// The benchmarks' school: a generated school (the 72-class one unless told
// otherwise) written into a fresh project from the template, as a user's
// data would arrive, and scheduled once by the automatic-scheduling job,
// which writes its timetable. The project stays open on slot 1 of Db() in a
// temporary folder that is also the program's data root while it lives.
#include "core/service/DBControl.h"
#include "engine/sample/SchoolGenerator.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TScheduledSchool
{
public:
    TScheduledSchool();
    ~TScheduledSchool();

    // Makes, fills and schedules the project; false with the reason.
    bool Make(QString &msg, const schoolgen::TSchoolParams &params = schoolgen::LargeSchool());

    // False: Make stops once the school is written (no timetable).
    bool Schedule = true;

    TDBControl &Db() { return *FDb; }
    QString Path() const { return FPath; }
    // Milliseconds the writing of the school and the scheduling took.
    qint64 WriteMs() const { return FWriteMs; }
    qint64 ScheduleMs() const { return FScheduleMs; }
    int Classes() const { return FClasses; }
    // Lesson-periods the scheduled timetable holds.
    int Placed() const { return FPlaced; }

private:
    QTemporaryDir FDir;
    std::unique_ptr<TDBControl> FDb;
    QString FPath;
    qint64 FWriteMs = 0;
    qint64 FScheduleMs = 0;
    int FClasses = 0;
    int FPlaced = 0;
};
