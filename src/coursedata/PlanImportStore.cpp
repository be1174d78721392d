/*
 * Holds a plan import in memory: the stored records, those the workbook adds and the plan rows it
 * wants. Load reads nine tables in one request and turns database ids into indexes into the Rows
 * vectors, so later steps link stored and new records the same way. The find-or-add methods append
 * to these sets, and PlanKey ties wanted plan rows to stored ones. Load must run before anything
 * is added, because the display order of new records counts on the stored ones being there.
 */
#include "coursedata/PlanImportStore.h"

#include "core/client/DBClient.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/util/StrUtils.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/TableRows.h"

#include <array>
#include <memory>

namespace
{

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Indexed by TPlanNumber, so the order must stay that of the enum. Load and the write both go
// through it, and a swapped pair would read and write the wrong columns.
const char *const kPlanNumberColumns[pnCount] = {"weekly_class_hours",
                                                 "continuous_count",
                                                 "continuous_qty",
                                                 "morning_weekly_class_hours",
                                                 "morning_continuous_count",
                                                 "morning_continuous_qty",
                                                 "evening_weekly_class_hours",
                                                 "evening_continuous_count",
                                                 "evening_continuous_qty",
                                                 "sequence"};

// Same order as TStoredPlanRow::Texts: course, teacher, group, place.
const char *const kPlanTextColumns[4] = {"course_all_name", "teacher_all_name", "teacher_group_all_name",
                                         "place_all_name"};

} // namespace

// Answers an empty name for an index outside 0 to pnCount - 1.
const char *PlanNumberColumn(int n)
{
    return n >= 0 && n < pnCount ? kPlanNumberColumns[n] : "";
}

// ---- entity sets ---------------------------------------------------------------

int TImportEntitySet::AddStored(const TImportEntity &e, int parent)
{
    // The row is appended even when its name is already taken. The name then leads to the first
    // record, while the returned index still lets children reach this one by id.
    ++m_storedCount;
    Rows.append(e);
    const int index = Rows.size() - 1;
    m_index.Insert(e.Name, index, parent);
    return index;
}

// `parent` only places the name in the index; the caller sets e.Parent itself, and the write takes
// the parent's id from there.
int TImportEntitySet::AddNew(TImportEntity e, int parent)
{
    e.New = true;
    e.Id = 0;
    // With 12 stored records the first new one gets 13 and the second 14.
    e.Sequence = m_storedCount + (++m_newCount);
    Rows.append(e);
    const int index = Rows.size() - 1;
    m_index.Insert(e.Name, index, parent);
    return index;
}

// ---- loading --------------------------------------------------------------------

TPlanImportStore::TPlanImportStore()
    : Groups(S("course.teacher.group")), Teachers(S("course.teacher")), Departments(S("school.department")),
      Grades(S("school.grade")), Classes(S("school.class")), Courses(S("course.course")),
      Places(S("course.place"))
{
}

QString ClassCompleteName(const QString &gradeName, const QString &className)
{
    // "初一1班" in grade "初一" is kept as it is instead of becoming "初一初一1班".
    if (gradeName.isEmpty() || className.startsWith(gradeName))
        return className;
    return gradeName + className;
}

bool TPlanImportStore::Load(TRemoteApi &api, QString &msg)
{
    struct TDef {
        const char *Model, *Where, *Fields;
    };
    // The position in this list is the table number used in the rest of the method (0 groups, 1
    // teachers, up to 8 lines), so a new entry belongs at the end. Ordering by id makes the record
    // with the lowest id win where names repeat.
    const TDef defs[] = {
        {"course.teacher.group", "1=1 order by id", "id,name"},
        {"course.teacher", "1=1 order by id", "id,name,teacher_group_id"},
        {"school.department", "1=1 order by id", "id,name"},
        {"school.grade", "1=1 order by id", "id,name,dept_id"},
        {"school.class", "1=1 order by id", "id,name,complete_name,grade_id,grade_name,class_teacher_id"},
        {"course.course", " 1=1 and is_public_course =0 order by id", "id,name"},
        {"course.place", "1=1 order by id", "id,name,class_max_count"},
        {"course.class.hours", "1=1 order by id",
         "id,class_id,name,course_all_name,teacher_all_name,teacher_group_all_name,place_all_name,"
         "weekly_class_hours,continuous_count,continuous_qty,morning_weekly_class_hours,"
         "morning_continuous_count,morning_continuous_qty,evening_weekly_class_hours,"
         "evening_continuous_count,evening_continuous_qty,sequence,is_multiple_weeks"},
        {"course.class.hours.line", "1=1 order by id", "id,order_id,course_id,teacher_id,place_id,week_num"},
    };
    constexpr int n = int(sizeof(defs) / sizeof(defs[0]));
    std::array<TQMemTable, n> tables;
    // Holds pointers into `tables`, in the order the queries are added, so that each result lands
    // under the number of its definition.
    QList<TQMemTable *> list;
    api.ClearQuery();
    for (int i = 0; i < n; ++i) {
        api.AddQueryWhere(QString::fromUtf8(defs[i].Where));
        api.AddQueryModel(QString::fromLatin1(defs[i].Model));
        api.AddQueryFields(QString::fromLatin1(defs[i].Fields));
        list << &tables[size_t(i)];
    }
    // On failure the store has not been touched yet and msg is left for the caller.
    if (!api.Query(list, msg, false))
        return false;

    auto rowsOf = [&](int i) { return TTableRows(tables[size_t(i)]); };
    auto name = [](const TTableRows &r, int row, int col) { return TrimControl(r.Text(row, col)); };

    // Each row of a stored table as an entity with its id and name, handed
    // to store with its row index.
    auto eachEntity = [&](int table, const auto &store) {
        const TTableRows r = rowsOf(table);
        const int cId = r.Col("id"), cName = r.Col("name");
        for (int i = 0; i < r.Count(); ++i) {
            TImportEntity e;
            e.Id = r.Int(i, cId);
            e.Name = name(r, i, cName);
            store(e, i);
        }
    };

    // These maps lead from a database id to an index in Rows. Each must be filled before the kind
    // that refers to it is read, hence groups before teachers and departments before grades before
    // classes.
    QHash<int, int> groupIndex, deptIndex, gradeIndex;
    eachEntity(0, [&](TImportEntity &e, int) { groupIndex.insert(e.Id, Groups.AddStored(e)); });
    {
        const TTableRows r = rowsOf(1);
        const int cGroup = r.Col("teacher_group_id");
        eachEntity(1, [&](TImportEntity &e, int i) {
            // A group id that is not among the loaded groups gives -1, meaning no parent.
            e.Parent = groupIndex.value(r.Int(i, cGroup), -1);
            Teachers.AddStored(e);
        });
    }
    eachEntity(2, [&](TImportEntity &e, int) { deptIndex.insert(e.Id, Departments.AddStored(e)); });
    {
        const TTableRows r = rowsOf(3);
        const int cDept = r.Col("dept_id");
        eachEntity(3, [&](TImportEntity &e, int i) {
            e.Parent = deptIndex.value(r.Int(i, cDept), -1);
            // Stored under its department, so grades with the same name in two departments stay
            // apart.
            gradeIndex.insert(e.Id, Grades.AddStored(e, e.Parent));
        });
    }
    QHash<int, int> classIndex;
    {
        const TTableRows r = rowsOf(4);
        const int cName = r.Col("name"), cFull = r.Col("complete_name"), cGrade = r.Col("grade_id"),
                  cGradeName = r.Col("grade_name"), cTeacher = r.Col("class_teacher_id");
        eachEntity(4, [&](TImportEntity &e, int i) {
            e.Parent = gradeIndex.value(r.Int(i, cGrade), -1);
            // The leading :: is needed: within a member function the plain name would find the
            // method that takes a class index.
            e.CompleteName = ::ClassFullName(r.Text(i, cFull), r.Text(i, cGradeName), r.Text(i, cName));
            e.ClassTeacherId = r.Int(i, cTeacher);
            classIndex.insert(e.Id, Classes.AddStored(e, e.Parent));
        });
    }
    eachEntity(5, [&](TImportEntity &e, int) { Courses.AddStored(e); });
    {
        const TTableRows r = rowsOf(6);
        const int cMax = r.Col("class_max_count");
        eachEntity(6, [&](TImportEntity &e, int i) {
            e.ClassMaxCount = r.Int(i, cMax);
            Places.AddStored(e);
        });
    }
    {
        const TTableRows r = rowsOf(7);
        const int cId = r.Col("id"), cClass = r.Col("class_id"), cName = r.Col("name"),
                  cMulti = r.Col("is_multiple_weeks");
        int cText[4], cNum[pnCount];
        for (int t = 0; t < 4; ++t)
            cText[t] = r.Col(kPlanTextColumns[t]);
        for (int k = 0; k < pnCount; ++k)
            cNum[k] = r.Col(kPlanNumberColumns[k]);
        for (int i = 0; i < r.Count(); ++i) {
            // Taken before the class check below, so that ids of rows whose class was not loaded
            // also count when new ids are compared with the stored ones.
            m_storedPlanIds.insert(r.Int(i, cId));
            const int cls = classIndex.value(r.Int(i, cClass), -1);
            if (cls < 0)
                continue;
            TStoredPlanRow p;
            p.Id = r.Int(i, cId);
            p.Name = r.Text(i, cName);
            for (int t = 0; t < 4; ++t)
                p.Texts[t] = r.Text(i, cText[t]);
            for (int k = 0; k < pnCount; ++k)
                p.Numbers[k] = r.Float(i, cNum[k]);
            p.MultipleWeeks = r.Int(i, cMulti);
            // A course text stored with invisible characters is the text
            // the workbook gives cleaned.
            const QString key = PlanKey(cls, CleanName(p.Texts[0]));
            // Of two stored rows with the same class and course text the one with the lower id is
            // kept; the write never touches the other.
            if (!m_storedPlan.contains(key))
                m_storedPlan.insert(key, p);
        }
    }
    {
        const TTableRows r = rowsOf(8);
        const int cId = r.Col("id"), cOrder = r.Col("order_id"), cCourse = r.Col("course_id"),
                  cTeacher = r.Col("teacher_id"), cPlace = r.Col("place_id"), cWeek = r.Col("week_num");
        for (int i = 0; i < r.Count(); ++i) {
            TStoredLine l;
            l.Id = r.Int(i, cId);
            l.CourseId = r.Int(i, cCourse);
            l.TeacherId = r.Int(i, cTeacher);
            l.PlaceId = r.Int(i, cPlace);
            l.Week = r.Int(i, cWeek);
            m_storedLineIds.insert(l.Id);
            // Grouped by the id of the plan row. Lines of a plan row left out above stay here but
            // are not looked up.
            m_storedLines[r.Int(i, cOrder)].append(l);
        }
    }
    return true;
}

// ---- finding and adding ---------------------------------------------------------------

int TPlanImportStore::Group(const QString &name, bool create)
{
    int i = Groups.Find(name);
    // An empty name creates nothing, so the answer can be -1 even with `create` set.
    if (i < 0 && create && !name.isEmpty()) {
        TImportEntity e;
        e.Name = name;
        i = Groups.AddNew(e);
    }
    return i;
}

int TPlanImportStore::AddTeacher(const QString &name, int group)
{
    int i = Teachers.Find(name);
    // A new teacher needs a group, because the write reads Groups.Rows[Parent] without a check. A
    // teacher found by name keeps the group already set, whatever `group` says.
    if (i < 0 && !name.isEmpty() && group >= 0) {
        TImportEntity e;
        e.Name = name;
        e.Parent = group;
        i = Teachers.AddNew(e);
    }
    return i;
}

int TPlanImportStore::Department(const QString &name, bool create)
{
    int i = Departments.Find(name);
    if (i < 0 && create && !name.isEmpty()) {
        TImportEntity e;
        e.Name = name;
        i = Departments.AddNew(e);
    }
    return i;
}

int TPlanImportStore::Grade(int dept, const QString &name, bool create)
{
    int i = Grades.Find(name, dept);
    // With dept -1 a stored grade without a department can be found but none is created: the write
    // needs a valid parent index for each new grade.
    if (i < 0 && create && dept >= 0 && !name.isEmpty()) {
        TImportEntity e;
        e.Name = name;
        e.Parent = dept;
        i = Grades.AddNew(e, dept);
    }
    return i;
}

int TPlanImportStore::Class(int grade, const QString &name, const QString &gradeName, bool create)
{
    int i = Classes.Find(name, grade);
    // The same rule as for grades: no parent, no new class. gradeName serves only the full name of
    // a new class; a stored one keeps what Load gave it.
    if (i < 0 && create && grade >= 0 && !name.isEmpty()) {
        TImportEntity e;
        e.Name = name;
        e.Parent = grade;
        e.CompleteName = ClassCompleteName(gradeName, name);
        i = Classes.AddNew(e, grade);
    }
    return i;
}

int TPlanImportStore::Course(const QString &name, bool create)
{
    int i = Courses.Find(name);
    if (i < 0 && create && !name.isEmpty()) {
        TImportEntity e;
        e.Name = name;
        i = Courses.AddNew(e);
    }
    return i;
}

int TPlanImportStore::Place(const QString &name, int classMaxCount, bool create)
{
    int i = Places.Find(name);
    // classMaxCount is used only for a new place; a place found by name keeps its own limit.
    if (i < 0 && create && !name.isEmpty()) {
        TImportEntity e;
        e.Name = name;
        e.ClassMaxCount = classMaxCount;
        i = Places.AddNew(e);
    }
    return i;
}

QString TPlanImportStore::ClassFullName(int cls) const
{
    // An index out of range, such as the -1 of an unresolved class, gives an empty name.
    return cls >= 0 && cls < Classes.Rows.size() ? Classes.Rows[cls].CompleteName : QString();
}

QString TPlanImportStore::PlanKey(int cls, const QString &courseText) const
{
    const TImportEntity &c = Classes.Rows[cls];
    // A new class has Id 0 until ids are reserved, so it is keyed by its index. That keeps the key
    // the same before and after the reservation, and the letter keeps index 3 (n3) apart from id 3
    // (s3). `cls` must be a valid index.
    const QString owner = c.New ? QStringLiteral("n%1").arg(cls) : QStringLiteral("s%1").arg(c.Id);
    // The separator keeps the parts apart: without it class 1 with course "2数学" and class 12 with
    // course "数学" would both give "s12数学".
    return owner + QChar(0x1f) + courseText;
}

int TPlanImportStore::PlanSourceRow(int cls, const QString &courseText) const
{
    return m_wantedPlan.value(PlanKey(cls, courseText), -1);
}

void TPlanImportStore::AddPlanRow(const TWantedPlanRow &row)
{
    // Callers ask PlanSourceRow first: a second insert under the same key would replace the
    // remembered source row, and PlanRows would hold two entries for one plan row.
    m_wantedPlan.insert(PlanKey(row.Class, row.CourseText), row.SourceRow);
    PlanRows.append(row);
}
