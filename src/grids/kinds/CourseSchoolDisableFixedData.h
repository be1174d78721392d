#pragma once
// The data behind the school-wide day plan: periods rebuilt from the counts
// per part of the day, the school-wide marks (course.disable.line rows of
// rule 1) held by slot key while the settings dialog is open, and the one
// batch that writes settings, weekdays, periods and marks on its OK.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class TCourseCellData;
class TQMemTable;
class TRemoteApi;

// A school-wide mark of one slot: 1 forbidden, above 1 a public course.
struct TSchoolMark {
    int section_period_id = 0;
    int weekly_id = 0;
    int is_schedule = 0;
    QString name;
    bool operator==(const TSchoolMark &) const = default;
};
using TSchoolMarks = QHash<QString, TSchoolMark>;
// Project settings by key, written with the calendar they describe.
using TSettingValues = QList<QPair<QString, QString>>;

// Lessons per part of the day, by time type 1 to 5.
struct TPlanCounts {
    int MorningReading = 0;
    int Morning = 0;
    int Afternoon = 0;
    int Evening = 0;
    int NightStudy = 0;
};

class TCourseSchoolDisableFixedData
{
public:
    TCourseSchoolDisableFixedData();
    ~TCourseSchoolDisableFixedData();
    TCourseSchoolDisableFixedData(const TCourseSchoolDisableFixedData &) = delete;
    TCourseSchoolDisableFixedData &operator=(const TCourseSchoolDisableFixedData &) = delete;

    void SetCellData(TCourseCellData *cells) { FCells = cells; }

    // The active periods and the working-week weekdays into the cell store.
    bool ReloadCalendar();
    // The stored school-wide marks into dest (emptied first).
    bool LoadLinesInto(TQMemTable &dest);
    // The stored marks into the own table and into the held marks.
    bool LoadLines();
    bool LinesLoaded() const { return FLinesLoaded; }
    TQMemTable &Lines() const { return *FLines; }

    // Every cell's marks cleared, then the held marks put into the cells
    // that are shown.
    void ApplyMarks();
    // The shown cells' marks into the held marks; marks of slots not shown
    // stay held.
    void KeepShownMarks();
    const TSchoolMarks &HeldMarks() const { return FHeld; }
    void SetHeldMarks(const TSchoolMarks &marks) { FHeld = marks; }

    // Rebuilds the cell store's period table from the counts: stored lessons
    // keep id, name and times; a lesson the project lacks gets a reserved id
    // (the same one for the whole dialog); public periods go with their
    // lesson (is_home ones before it). False, with the table unchanged, when
    // the stored periods cannot be read or no id can be reserved.
    bool RebuildPeriods(const TPlanCounts &counts);

    // Settings, weekdays and periods (for "weekly"/"weekend"), and the marks
    // of every shown slot with those held for slots not shown: one batch,
    // one transaction.
    bool SaveAll();
    // Weekdays and periods (before the period-time dialogs, which edit the
    // stored rows) with the settings that count them, so the stored counts
    // and periods agree: one transaction, the settings written (and kept in
    // TSettings) even when there is no calendar to write; true when there
    // is nothing at all to write.
    bool SaveCalendar(const TSettingValues &settings = {});

private:
    // Sends the batch. When the week gate finds lessons on days or periods
    // the calendar drops (or anything else), the user is asked with the
    // list; 是 takes those lessons out of the week in the same transaction
    // (they wait to be placed again) and stores the rest of the list
    // approved; 否 writes nothing.
    bool Send(TRemoteApi &api);
    // Of the rows the findings stand on, the weekly ones on a cell the
    // calendar about to be saved has no longer; false with the database's
    // text when they cannot be read.
    bool RowsOffCalendar(const QList<qint64> &rows, QStringList &out, QString &msg) const;
    // Nothing without a calendar: a week type without weekdays or no cells.
    void AddCalendarGroups(TRemoteApi &api) const;
    void AddLineGroups(TRemoteApi &api) const;

    std::unique_ptr<TRemoteApi> FApi;
    std::unique_ptr<TQMemTable> FLines;
    TCourseCellData *FCells = nullptr;
    TSchoolMarks FHeld;
    bool FLinesLoaded = false;
    // Ids reserved for lessons the project lacks, by "<time_type>-<lesson>".
    QHash<QString, int> FReservedIds;
};
