#pragma once
// Steps the list and cross-tab plan imports share: the class of each row
// (departments, grades, classes created by name), class teachers, and the
// end of an import (row errors, the write, the result).
#include "coursedata/PlanImportReport.h"
#include "coursedata/PlanImportStore.h"
#include "coursedata/TeachingPlanImport.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class TQMemTable;

// The class columns of one source row, trimmed.
struct TClassCells {
    int SheetRow = 0;
    QString Dept, Grade, Class, ClassTeacher;
    bool NamesLessons = true; // false: a row naming no lesson; no message when its class cannot be made
};

// The class columns of a source row; `sheetRow` is used unless the table
// carries its own "sheet_row" column.
TClassCells ReadClassCells(const TQMemTable &source, int row, int sheetRow);

// Reports every row holding a NUL in any of its texts (the database would cut
// such a name there, or refuse the whole import with a path of its own);
// source row i is sheet row i + `firstSheetRow` unless the table carries
// "sheet_row". True when one was found.
bool ReportNulTexts(const TQMemTable &source, int firstSheetRow, TPlanImportReport &report);

// The group of each teacher met, in the order met.
void AddTeacherGroups(TPlanImportStore &store, const QStringList &teachers,
                      const QHash<QString, QString> &groupOfTeacher);
// Teachers met that are not teachers yet, in their groups, then the class
// teachers.
void AddTeachers(TPlanImportStore &store, const QStringList &teachers, const QVector<TClassCells> &rows,
                 const QHash<QString, QString> &groupOfTeacher);

// Class teachers that are not teachers yet: in the group the map gives them,
// else in the group "其它".
void AddClassTeachers(TPlanImportStore &store, const QVector<TClassCells> &rows,
                      const QHash<QString, QString> &groupOfTeacher);

void AddDepartments(TPlanImportStore &store, const QVector<TClassCells> &rows);
void AddGrades(TPlanImportStore &store, const QVector<TClassCells> &rows);
// The class of each row (-1 when it cannot be found or created: an error for
// rows that name lessons); the first row naming a class teacher of a class
// sets it.
QVector<int> ResolveClasses(TPlanImportStore &store, const QVector<TClassCells> &rows,
                            TPlanImportReport &report);

// The end of an import once every row was read: on row errors posts them
// and the failure text; otherwise writes and posts the outcome (the save
// stage is position 8 of the list import, 7 of the cross-tab import). A stop
// asked before the commit ends it cancelled with nothing written. A write
// the week gate turns back for findings beyond `approvedClashes` ends it
// unwritten with the gate's list as the question.
TPlanImportResult FinishImport(TRemoteApi &api, TPlanImportStore &store, TPlanImportReport &report,
                               bool crossTab, const QStringList &approvedClashes);
