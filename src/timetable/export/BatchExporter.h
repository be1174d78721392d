#pragma once
// The batch export without widgets: the objects of a query view's filter
// with the timetable data of one load, and the run that writes the ticked
// objects' blocks as one file per object, one worksheet per object in one
// file, or all blocks on one worksheet. Every file lands inside the chosen
// folder under a safe, unrepeated name.
#include "core/data/QMemTable.h"
#include "timetable/TimetableData.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TRemoteApi;
class TXLShelper;

enum class TBatchExportMode { MultiFile, SingleFileSheets, MergedSheet };

struct TBatchExportRequest {
    QString KeyField = QStringLiteral("class_id"); // "class_id", "teacher_id" or "place_id"
    QString Filter;                                // appended to the object query
    TCellShow Show;
    bool ShowTimes = false;
    bool AllLessonsInSlot = false;
};

// "班级课程表", "教师课程表" or "场地课程表".
QString BatchExportKindTitle(const QString &keyField);
// The project setting holding the last folder of the key field.
QString BatchExportFolderKey(const QString &keyField);
// Its value as the project settings hold it now.
QString StoredBatchExportFolder(const QString &keyField);
// Writes the folder into `res.config` (updated when the key exists) and
// into the settings in memory; false when the command failed.
bool StoreBatchExportFolder(TRemoteApi &api, const QString &keyField, const QString &folder);

// The refusal of a start, "" when the run may go: folder texts as the
// dialog shows them, then the empty choice.
QString CheckBatchExportStart(const QString &folder, int tickedCount);

class TBatchExportData
{
public:
    // One request with the objects and the five timetable tables (the
    // project settings are reloaded first). False when the request failed:
    // the data layer has shown why and the objects are empty.
    bool Load(TRemoteApi &api, const TBatchExportRequest &request);

    int ObjectCount() const { return Objects.RecordCount(); }
    int ObjectId(int row) const;
    // complete_name of a class, name of a teacher or place.
    QString ObjectName(int row) const;

    TBatchExportRequest Request;
    TQMemTable Objects, Weekdays, Periods, SchoolMarks, ClassMarks, Lessons;
};

struct TBatchExportItem {
    int Id = 0;
    QString Name;
    int Position = 1; // in the whole list, from 1
};

class TBatchExporter
{
public:
    TBatchExporter(TBatchExportData &data, TXLShelper &book) : m_data(data), m_book(book) {}

    // False with Error set when the run was refused or stopped (the folder
    // went away, a workbook could not be written where it must); a file in
    // use in the one-file-per-object mode is reported by the workbook
    // object and the run goes on. A write that fails stops the run at that
    // file (WriteFailed), whatever the mode, the files before it written.
    bool Run(TBatchExportMode mode, const QString &folder, const QVector<TBatchExportItem> &items);

    QString Error;
    bool WriteFailed = false;
    QStringList WrittenFiles;
    // Opens the folder after the one-file-per-object mode; the desktop's
    // file browser unless replaced.
    std::function<void(const QString &folder)> OpenFolder;

private:
    bool save(const QString &folder, const QString &name);

    TBatchExportData &m_data;
    TXLShelper &m_book;
};
