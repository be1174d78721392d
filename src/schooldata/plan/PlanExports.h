#pragma once
// The teaching-plan workbooks: a list with one row per plan record, and a
// cross-tab with one row per class and a column pair (teachers, hours) per
// course text. Both cover every plan record, whatever a view shows.
#include <QString>

#include <memory>

class TImportExportField;
class TQMemTable;
class TRemoteApi;
class TXLShelper;

// The three reads of an export: plan rows (view model "course.class.hours.1"),
// the classes that have plan rows, and the distinct course texts.
struct TPlanExportSources {
    TPlanExportSources();
    ~TPlanExportSources();
    TPlanExportSources(const TPlanExportSources &) = delete;
    TPlanExportSources &operator=(const TPlanExportSources &) = delete;
    std::unique_ptr<TQMemTable> Plan;
    std::unique_ptr<TQMemTable> Classes;
    std::unique_ptr<TQMemTable> Courses; // course_all_name, id
};
bool LoadPlanExportSources(TRemoteApi &api, TPlanExportSources &sources, QString &msg,
                           bool showErrors = true);

// "A&B" -> "B&A" (pieces in reverse order).
QString ReversedCourseText(const QString &courseText);

// Drops every course row whose text is the reverse of an earlier row's, so
// A&B and B&A share one column.
void MergeReversedCourses(TQMemTable &courses);

// "%d" of the weekly hours, or "%d+%d" (singles, blocks) with blocks.
QString PlanHoursCell(int weeklyHours, int continuousCount);

// Descriptor and rows of the list layout (title "授课计划课时列表").
bool BuildPlanListExport(const TPlanExportSources &sources, TImportExportField &descriptor);
// Descriptor and rows of the cross-tab layout (title "授课计划课时横表");
// merges reversed course texts first.
bool BuildPlanCrossTabExport(TPlanExportSources &sources, TImportExportField &descriptor);

QString TeachingPlanExportTitle(bool listLayout);

// Reads, builds and writes the workbook through xls (its file settings
// decide where: fixed file mode or the save dialog); file name "<title>-
// yyyymmdd". False when nothing was written.
bool ExportTeachingPlan(TRemoteApi &api, TXLShelper &xls, bool listLayout);
