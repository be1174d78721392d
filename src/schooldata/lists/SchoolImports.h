#pragma once
// The writes of the school-data lists that take many names at once: batch
// add of departments, and the department, grade and class imports. Each is
// one command document (one transaction): the project's departments,
// grades, classes and teachers are read in one request and matched in
// memory by their exact trimmed names; new departments and grades get their
// ids reserved first so that new grades and classes can point at them.
// Only the columns a row carries are written to an existing record; a blank
// cell carries nothing. Rows that cannot be written are listed, not written.
#include <QString>
#include <QStringList>

class TQMemTable;
class TRemoteApi;

struct TImportOutcome {
    bool Ok = false;
    QString Message;     // the data layer's text when the write failed
    QStringList Skipped; // "第%d行：…", in row order
    int Added = 0;
    int Updated = 0;
    bool Changed() const { return Added + Updated > 0; }
    // The skipped rows as one text (empty when none).
    QString SkippedText() const;
};

// Names one per entry; blank and repeated entries are left out, CR and LF
// inside an entry removed. An existing department is left as it is.
TImportOutcome BatchAddDepartments(TRemoteApi &api, const QStringList &lines);
// Rows with name and short_name.
TImportOutcome ImportDepartments(TRemoteApi &api, const TQMemTable &rows);
// Rows with name, dept_name, sequence and, with withShortName, short_name;
// departments named and missing are created. Grades match on name and
// department.
TImportOutcome ImportGrades(TRemoteApi &api, const TQMemTable &rows, bool withShortName);
// Rows with dept_name, grade_name, name, class_teacher_name, class_room_name
// and sequence; departments and grades named and missing are created.
// Classes match on name and grade; the full name is the first character of
// the department, of the grade, then the class name.
TImportOutcome ImportClasses(TRemoteApi &api, const TQMemTable &rows);

// The class's full name as the import writes it: the grade's name before
// the class's, unless the class's name starts with it.
QString ImportedClassFullName(const QString &grade, const QString &name);
