#pragma once
// Limit rules: one course.limit header per rule (lesson caps per weekday and
// per period, and the part of the day for regular lessons), its objects in
// course.limit.object and its chosen weekdays and periods in
// course.limit.line. limit_type holds the rule code (3001 teachers, 3002
// courses, 3003 class courses), which the scheduler reads. Reads go through
// query lists, every write through one command document.
#include "grids/rules/RuleRowParsers.h"

#include <QString>

#include <memory>

class TCheckComBo;
class TImportExport;
class TQMemTable;
class TRemoteApi;

// The object column of a rule code; field is left as it was for others.
void GetLimitObjectField(int code, QString &field);

// Names: the objects' names joined by " | "; the weekday and period lists:
// names joined by "," or "任意" when there is none. True when there are
// objects. Any table may be null or closed.
bool BuildLimitLists(const TQMemTable *objects, const TQMemTable *weekdays, const TQMemTable *periods,
                     QString &names, QString &weeklyList, QString &sectionList);

// Writes one rule: an update of api.CurrentId in edit mode (objects and
// lines no longer chosen are deleted in the same document), else an insert.
// Objects rows carry teacher_id, course_id, class_hours_id and name;
// weekday and period rows id and name. False without objects. After an
// insert api.CurrentId holds the new rule's id.
bool SaveCourseLimit(TRemoteApi &api, TQMemTable &objects, TQMemTable &weekdays, TQMemTable &periods,
                     int limitType, int weeklyMaxCount, int sectionMaxCount, const QString &schedulePeriod,
                     bool active, int sequence = 0);

// Reads one rule back for its editor: weekday and period lines (id, name)
// and, into nodeIds (field id), the id of every tree row whose object
// column matches one of the rule's objects.
bool LoadCourseLimit(TRemoteApi &api, TQMemTable &treeRows, TQMemTable &weekdays, TQMemTable &periods,
                     TQMemTable &nodeIds, int limitId, int limitType);

// dest: source's fields and one row (id, name) per ticked item (item k is
// source row k, item 0 is "全部"); no rows when every item is ticked.
void CopyCheckedPickerItems(TQMemTable &dest, TQMemTable &source, const TCheckComBo &picker);
// Ticks the items of the source rows whose id is in rows, nothing else.
void CheckPickerItemsFromDataset(TQMemTable &rows, TQMemTable &source, TCheckComBo &picker);

// With all, every limit rule of every kind; else the ticked rows of the
// list (the current one when none is ticked). False when nothing to delete
// or the document failed.
bool DeleteCourseLimits(TRemoteApi &api, TQMemTable &rows, bool all);

// The exchange descriptor of a kind ("教师" 3001, "班级课程" 3003).
std::unique_ptr<TImportExport> MakeLimitExchange(const QString &title, int code, bool exportMode);
// Offers the list's rows for export; plain messages when there is nothing.
void ExportCourseLimits(TRemoteApi &api, TQMemTable &rows, const QString &title, int code);
// Writes one rule per usable row of an import table in one document and
// notes every row left out; nothing is sent when no row is usable.
TRuleImportReport WriteCourseLimitRows(TRemoteApi &api, TQMemTable &rows, int code);
// The import dialog, then WriteCourseLimitRows; the rows left out are shown
// in one text window. True when rules were written.
bool ImportCourseLimits(TRemoteApi &api, const QString &title, int code);
