#pragma once
// The working data of a teaching-plan import: the project's records loaded in
// one request, the records the workbook adds (matched and created by name in
// memory), the plan rows and lines the workbook asks for, and the write of
// all of it in one transaction.
#include "core/util/NameText.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class TImportBatch;
class TRemoteApi;

// The full name a class the import creates gets: its grade's name in front
// of the class name ("初一" and "1班" give "初一1班"), unless the class name
// already starts with it. Classes of different grades never share it.
QString ClassCompleteName(const QString &gradeName, const QString &className);

// One record of a kind: a stored one (Id set) or one the import adds (New; Id
// reserved just before the write).
struct TImportEntity {
    int Id = 0;
    QString Name;
    bool New = false;
    int Sequence = 0;
    int Parent = -1;        // index in the parent kind: teacher's group, grade's department, class's grade
    QString CompleteName;   // classes: full name (written for new ones)
    int ClassTeacherId = 0; // classes: stored value
    int ClassTeacher = -1;  // classes: teacher index the workbook names (-1 none)
    int ClassMaxCount = 0;  // places
};

// The records of one model, found by name under a parent (the index of a
// grade's department, of a class's grade; -1 for the kinds named alone). A
// name finds its look-alikes too (TNameIndex).
class TImportEntitySet
{
public:
    explicit TImportEntitySet(const QString &model = QString()) : Model(model) {}
    int Find(const QString &name, int parent = -1) const { return m_index.Value(name, -1, parent); }
    // A stored record; the first of two with the same name wins.
    int AddStored(const TImportEntity &e, int parent = -1);
    // A new record: display order after the stored ones and the earlier new ones.
    int AddNew(TImportEntity e, int parent = -1);
    int NewCount() const { return m_newCount; }

    QString Model;
    QVector<TImportEntity> Rows;

private:
    TNameIndex m_index;
    int m_storedCount = 0;
    int m_newCount = 0;
};

// The numbers of a plan row, in column order.
enum TPlanNumber {
    pnWeekly,
    pnContinuousCount,
    pnContinuousQty,
    pnMorningWeekly,
    pnMorningContinuousCount,
    pnMorningContinuousQty,
    pnEveningWeekly,
    pnEveningContinuousCount,
    pnEveningContinuousQty,
    pnSequence,
    pnCount
};
const char *PlanNumberColumn(int n);

// A plan line the workbook asks for (indexes into the kinds).
struct TWantedLine {
    int Course = -1;
    int Teacher = -1;
    int Place = -1; // -1: none named
    int Week = 0;
    int Sequence = 0;
};

// A plan row the workbook asks for. Unset values are not carried by the
// workbook: a stored row keeps its value, a new row gets the default.
struct TWantedPlanRow {
    int SourceRow = 0;
    int Class = -1;
    QString CourseText;
    QString TeacherText;
    std::optional<QString> GroupText;
    std::optional<QString> PlaceText;
    std::optional<int> Numbers[pnCount];
    int Defaults[pnCount] = {};
    int MultipleWeeks = 0;
    QVector<TWantedLine> Lines;
};

struct TStoredPlanRow {
    int Id = 0;
    QString Name;
    QString Texts[4]; // course, teacher, group, place
    double Numbers[pnCount] = {};
    int MultipleWeeks = 0;
};

struct TStoredLine {
    int Id = 0;
    int CourseId = 0;
    int TeacherId = 0;
    int PlaceId = 0;
    int Week = 0;
};

// How a write ended: committed, failed (nothing written), or stopped before
// the commit (nothing written).
enum class TImportWrite { Written, Failed, Stopped };

struct TImportCounts {
    QMap<QString, int> Added; // model -> records added
    int ClassesUpdated = 0;
    int PlanRowsUpdated = 0;
    int LinesUpdated = 0;
};

class TPlanImportStore
{
public:
    TPlanImportStore();

    // Loads every record the import matches against, in one request.
    bool Load(TRemoteApi &api, QString &msg);

    // Finding and adding by name (names already cleaned).
    int Group(const QString &name, bool create);
    int Teacher(const QString &name) const { return Teachers.Find(name); }
    int AddTeacher(const QString &name, int group);
    int Department(const QString &name, bool create);
    int Grade(int dept, const QString &name, bool create);
    int Class(int grade, const QString &name, const QString &gradeName, bool create);
    int Course(const QString &name, bool create);
    int Place(const QString &name, int classMaxCount, bool create);
    // The class's full name as plan rows show it.
    QString ClassFullName(int cls) const;

    // Plan rows: -1 when the workbook has no row with that class and course
    // text yet, else the source row that named it first.
    int PlanSourceRow(int cls, const QString &courseText) const;
    void AddPlanRow(const TWantedPlanRow &row);

    // Reserves the ids of new records and writes everything in one
    // transaction, sent in command documents of kWriteBatch records (a
    // document of every record would take many times the memory of the
    // rows); counts what was written. `stopped` is asked between documents
    // and once more before the commit: a stop rolls everything back. Nothing
    // to write is a success.
    TImportWrite Write(TRemoteApi &api, TImportCounts &counts, QString &msg,
                       const std::function<bool()> &stopped);
    static constexpr int kWriteBatch = 2000;

    TImportEntitySet Groups, Teachers, Departments, Grades, Classes, Courses, Places;
    QVector<TWantedPlanRow> PlanRows;

private:
    QString PlanKey(int cls, const QString &courseText) const;
    bool ReserveIds(TRemoteApi &api, TImportEntitySet &set, QString &msg);
    bool ReserveIds(TRemoteApi &api, const QString &model, int count, const QSet<int> &stored,
                    QList<int> &ids, QString &msg);
    // For each wanted line the stored line with its course and week (-1 none).
    QVector<int> MatchLines(const TWantedPlanRow &row, const QVector<TStoredLine> &lines) const;
    // Each answers false once a document failed or a stop was asked.
    bool WriteEntities(TImportBatch &batch, TImportCounts &counts);
    bool WritePlan(TImportBatch &batch, const QVector<int> &planIds, const QVector<int> &lineIds,
                   TImportCounts &counts);

    QHash<QString, TStoredPlanRow> m_storedPlan;    // plan key -> stored row
    QHash<int, QVector<TStoredLine>> m_storedLines; // plan row id -> its lines
    QHash<QString, int> m_wantedPlan;               // plan key -> source row
    QSet<int> m_storedPlanIds, m_storedLineIds;
};
