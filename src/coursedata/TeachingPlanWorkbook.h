#pragma once
// The teaching-plan workbook: recognises its layout (list or cross-tab) and
// copies sheet 1 into an in-memory table that the plan import consumes.
//
// List layout (kind 2): row 1 column 5 reads "课程名称"; one table row per
// plan row, fields in column order; number columns are kept as text (empty
// cell = null) so the import can tell an empty cell from 0 and name a bad
// value; `is_multiple_weeks` is a yes/no field (true when the text holds 是).
// Cross-tab layout (kind 1): the header row is the first table row; fields
// dept_name, grade_name, class_name, class_teacher_name, then
// course_name_N / course_num_N for N = 1..pairs, all text.
// A sheet row becomes a table row when it holds a value of its own; an empty
// cell covered by a merged range reads as the range's top-left cell. A table
// of more than a million cells (rows x fields) is refused, so is one whose
// texts add up to more than eight million characters (a text many cells
// share counts once per row that holds it), and a name longer than the
// records hold (the first one met is named by its row and column).
#include "core/xls/XLWorkbook.h"

#include <QString>

class TQMemTable;

namespace TeachingPlanKind
{
inline constexpr int CrossTab = 1;
inline constexpr int List = 2;
} // namespace TeachingPlanKind

// Replaces the fields of `dataset` with those of the layout `kind` and opens
// it empty; `pairs` is the number of course pairs of a cross-tab table.
void CreateTeachingPlanTable(TQMemTable &dataset, int kind, int pairs = 0);

// Reads the workbook `fileName` (xlsx, xls, ods or csv) into `dataset`. Answers true
// with `kind` set, or false with `msg` saying why (nothing read is kept
// meaningful then). No dialogs.
bool ReadTeachingPlanFile(const QString &fileName, TQMemTable &dataset, int &kind, QString &msg);
// The same with the read watched (progress; a watch answering false stops
// the read: false then, with nothing kept); `sheetName`, when given, gets the
// name of the sheet read.
bool ReadTeachingPlanFile(const QString &fileName, TQMemTable &dataset, int &kind, QString &msg,
                          const TXLReadWatch &watch, QString *sheetName = nullptr);

// Lets the user pick a workbook (open-file dialog), then ReadTeachingPlanFile;
// a refusal other than a cancelled dialog is shown in a message box.
bool ReadTeachingPlanWorkbook(TQMemTable &dataset, int &kind);
