/*
 * Turns lists of names or imported rows into inserts and updates of departments, grades and
 * classes. An import loads a TSchoolStore, resolves its rows against it in memory, notes the
 * wanted values on the matched or newly added records, and hands the store to writeAll. There ids
 * are reserved for the new departments and grades, the commands are built from the records, and
 * ExecuteImport sends them. Records name their parent by position in the store's vectors, so real
 * ids matter only once commands are written. If loading or reserving fails, the import stops
 * before any command is built.
 */
#include "schooldata/lists/SchoolImports.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/util/NameText.h"
#include "core/util/Pinyin.h"
#include "core/util/StrUtils.h"
#include "coursedata/PlanImportStore.h"
#include "coursedata/TableRows.h"
#include "schooldata/lists/ImportRows.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

namespace
{
// Decodes as UTF-8 because the literals passed in include Chinese text, which a Latin-1 conversion
// would garble.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// One shape serves departments, grades and classes; fields a kind doesn't use keep their defaults.
// The wanted values stay apart from the stored ones so that writeChanges can compare the two and
// tell "not asked" (empty optional) from "asked to be 0 or blank".
struct TRecord {
    int Id = 0;
    QString Name;
    // A position rather than a database id, because a parent created by the same import has no id
    // until ReserveIds runs.
    int Parent = -1; // index of the department (grades) or grade (classes); -1 none
    bool New = false;
    // stored values (existing records) or wanted values (new records)
    QString ShortName;
    QString CompleteName;
    int Sequence = 0;
    int TeacherId = 0;
    // what the rows ask to change on an existing record
    std::optional<QString> NewShortName, NewCompleteName;
    std::optional<int> NewSequence, NewTeacherId;
};

// Identifies a name under its parent, for spotting repeated rows. The separator keeps the two
// parts from running together: parent 1 with "23" and parent 12 with "3" would otherwise both give
// "123".
QString key(int parent, const QString &name)
{
    return QString::number(parent) + QChar(0x1f) + name;
}

// The project's school records, loaded in one request and matched by name.
class TSchoolStore
{
public:
    bool Load(TRemoteApi &api, bool withClasses, QString &msg)
    {
        // The position in defs is also the position in tables, and the blocks below read tables[0]
        // to tables[3] by number, so a new query must keep the two in step. Departments and grades
        // come first because a load without classes takes just the first two.
        struct TDef {
            const char *Model, *Where, *Fields;
        };
        const TDef defs[] = {
            {"school.department", "1=1 order by id", "id,name,short_name,sequence"},
            {"school.grade", "1=1 order by id", "id,name,short_name,dept_id,sequence"},
            {"school.class", "1=1 order by id", "id,name,complete_name,grade_id,class_teacher_id,sequence"},
            {"course.teacher", " active = 1 order by id", "id,name"},
        };
        const int n = withClasses ? 4 : 2;
        std::array<TQMemTable, 4> tables;
        QList<TQMemTable *> list;
        api.ClearQuery();
        for (int i = 0; i < n; ++i) {
            api.AddQueryWhere(S(defs[i].Where));
            api.AddQueryModel(S(defs[i].Model));
            api.AddQueryFields(S(defs[i].Fields));
            list << &tables[size_t(i)];
        }
        if (!api.Query(list, msg, false))
            return false;
        // Database id to position in Depts or Grades. Parents have to be loaded before their
        // children, since each child's stored parent id is translated through these maps.
        QHash<int, int> deptIndex, gradeIndex;
        {
            const TTableRows r(tables[0]);
            const int cId = r.Col("id"), cName = r.Col("name"), cShort = r.Col("short_name"),
                      cSeq = r.Col("sequence");
            for (int i = 0; i < r.Count(); ++i) {
                TRecord e;
                e.Id = r.Int(i, cId);
                e.Name = TrimControl(r.Text(i, cName));
                e.ShortName = r.Text(i, cShort);
                e.Sequence = r.Int(i, cSeq);
                deptIndex.insert(e.Id, add(Depts, DeptIndex, -1, e));
            }
        }
        {
            const TTableRows r(tables[1]);
            const int cId = r.Col("id"), cName = r.Col("name"), cShort = r.Col("short_name"),
                      cDept = r.Col("dept_id"), cSeq = r.Col("sequence");
            for (int i = 0; i < r.Count(); ++i) {
                TRecord e;
                e.Id = r.Int(i, cId);
                e.Name = TrimControl(r.Text(i, cName));
                e.ShortName = r.Text(i, cShort);
                e.Sequence = r.Int(i, cSeq);
                // A grade whose department id isn't among the loaded departments gets -1, the same
                // parent as a grade imported with a blank department, so the two can match by
                // name.
                e.Parent = deptIndex.value(r.Int(i, cDept), -1);
                gradeIndex.insert(e.Id, add(Grades, GradeIndex, e.Parent, e));
            }
        }
        if (!withClasses)
            return true;
        {
            const TTableRows r(tables[2]);
            const int cId = r.Col("id"), cName = r.Col("name"), cFull = r.Col("complete_name"),
                      cGrade = r.Col("grade_id"), cTeacher = r.Col("class_teacher_id"),
                      cSeq = r.Col("sequence");
            for (int i = 0; i < r.Count(); ++i) {
                TRecord e;
                e.Id = r.Int(i, cId);
                e.Name = TrimControl(r.Text(i, cName));
                e.CompleteName = r.Text(i, cFull);
                e.TeacherId = r.Int(i, cTeacher);
                e.Sequence = r.Int(i, cSeq);
                // Follows the rule for grades: an unknown grade id leaves the class under -1.
                e.Parent = gradeIndex.value(r.Int(i, cGrade), -1);
                add(Classes, ClassIndex, e.Parent, e);
            }
        }
        {
            const TTableRows r(tables[3]);
            const int cId = r.Col("id"), cName = r.Col("name");
            for (int i = 0; i < r.Count(); ++i) {
                Teachers.Insert(TrimControl(r.Text(i, cName)), r.Int(i, cId));
            }
        }
        return true;
    }

    // Index of the department of that name; -1 for an empty name, or when
    // missing and not to be created.
    int Department(const QString &name, bool create)
    {
        if (name.isEmpty())
            return -1;
        const int at = DeptIndex.Value(name);
        if (at >= 0 || !create)
            return at;
        // The new record goes into the index at once, so a later row with the same name finds it
        // and doesn't create a second one. It has Id 0 until ReserveIds.
        TRecord e;
        e.Name = name;
        e.New = true;
        return add(Depts, DeptIndex, -1, e);
    }
    int Grade(int dept, const QString &name, bool create)
    {
        // The lookup is confined to the given department, so a grade name used in two departments
        // stands for two records. With dept -1 it searches the grades that have no department.
        const int at = GradeIndex.Value(name, -1, dept);
        if (at >= 0 || !create)
            return at;
        TRecord e;
        e.Name = name;
        e.Parent = dept;
        e.New = true;
        return add(Grades, GradeIndex, dept, e);
    }
    int Class(int grade, const QString &name) const { return ClassIndex.Value(name, -1, grade); }
    int AddClass(int grade, const QString &name)
    {
        TRecord e;
        e.Name = name;
        e.Parent = grade;
        e.New = true;
        return add(Classes, ClassIndex, grade, e);
    }

    // Ids for the new departments and grades, before anything points at them.
    bool ReserveIds(TRemoteApi &api, QString &msg)
    {
        return reserve(api, S("school.department"), Depts, msg) &&
               reserve(api, S("school.grade"), Grades, msg);
    }
    // No parent (-1) is written as id 0. For a new record the result is meaningful only after
    // ReserveIds.
    int DeptId(int index) const { return index < 0 ? 0 : Depts[index].Id; }
    int GradeId(int index) const { return index < 0 ? 0 : Grades[index].Id; }

    QVector<TRecord> Depts, Grades, Classes;
    // By name: departments alone, grades under their department's index,
    // classes under their grade's; a look-alike finds its record.
    TNameIndex DeptIndex, GradeIndex, ClassIndex;
    TNameIndex Teachers; // name -> id

private:
    // Returns the position of the appended record. Positions stay valid because records are only
    // appended, whereas a reference or pointer into the vector may dangle after the next append.
    static int add(QVector<TRecord> &set, TNameIndex &index, int parent, const TRecord &e)
    {
        set.append(e);
        const int at = int(set.size()) - 1;
        index.Insert(e.Name, at, parent);
        return at;
    }
    static bool reserve(TRemoteApi &api, const QString &model, QVector<TRecord> &set, QString &msg)
    {
        int count = 0;
        // Ids already held by loaded records are handed to ReserveImportIds together with the
        // number of new ones needed.
        QSet<int> stored;
        for (const TRecord &e : set) {
            if (e.New)
                ++count;
            else
                stored.insert(e.Id);
        }
        QList<int> ids;
        if (!ReserveImportIds(api, model, count, stored, ids, msg))
            return false;
        int k = 0;
        // Ids are dealt out in vector order to the new records alone. With records old, new, new
        // and ids 1001, 1002, the second record gets 1001 and the third 1002.
        for (TRecord &e : set)
            if (e.New)
                e.Id = ids.value(k++);
        return true;
    }
};

// Short name is blank unless a row gave one, which covers departments added by batch or created
// because a grade or class row named them.
void writeNewDepartment(TRemoteApi &api, const TRecord &e)
{
    api.AddGroup(S("school.department"));
    api.AddInsert(e.Id);
    api.SetDataString(S("name"), e.Name);
    api.SetDataString(S("alias"), QString());
    api.SetDataString(S("short_name"), e.NewShortName.value_or(QString()));
    api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
    api.SetDataInt(S("sequence"), 0);
    api.SetDataInt(S("active"), 1);
}

// Needs reserved ids on both sides: the grade's own, and its department's when that is new too.
void writeNewGrade(TRemoteApi &api, const TSchoolStore &store, const TRecord &e)
{
    api.AddGroup(S("school.grade"));
    api.AddInsert(e.Id);
    api.SetDataString(S("name"), e.Name);
    api.SetDataString(S("pycode"), GetPinyinInitials(e.Name));
    api.SetDataInt(S("dept_id"), store.DeptId(e.Parent));
    api.SetDataInt(S("sequence"), e.NewSequence.value_or(0));
    api.SetDataString(S("alias"), QString());
    api.SetDataString(S("short_name"), e.NewShortName.value_or(QString()));
    api.SetDataInt(S("class_count"), 0);
    api.SetDataInt(S("weekly_class_hours"), 0);
    api.SetDataInt(S("enrol_year"), 0);
}

// An update of the changed columns of an existing record; nothing when none changed.
void writeChanges(TRemoteApi &api, const QString &model, const TRecord &e, TImportOutcome &out)
{
    const bool shortName = e.NewShortName && *e.NewShortName != e.ShortName;
    const bool fullName = e.NewCompleteName && *e.NewCompleteName != e.CompleteName;
    const bool sequence = e.NewSequence && *e.NewSequence != e.Sequence;
    const bool teacher = e.NewTeacherId && *e.NewTeacherId != e.TeacherId;
    if (!shortName && !fullName && !sequence && !teacher)
        return;
    api.AddGroup(model);
    api.AddUpdate(S(" id = %1 ").arg(e.Id), e.Id);
    if (shortName)
        api.SetDataString(S("short_name"), *e.NewShortName);
    if (fullName)
        api.SetDataString(S("complete_name"), *e.NewCompleteName);
    if (sequence)
        api.SetDataInt(S("sequence"), *e.NewSequence);
    if (teacher)
        api.SetDataInt(S("class_teacher_id"), *e.NewTeacherId);
    ++out.Updated;
}

// Reserves, writes the new departments and grades and the changes of the
// existing ones, then whatever `more` adds; one document.
void writeAll(TRemoteApi &api, TSchoolStore &store, TImportOutcome &out,
              const std::function<void()> &more = {})
{
    // Reservation uses the same api object, so it is finished before the request is reset and
    // filled.
    if (!store.ReserveIds(api, out.Message))
        return;
    api.ResetRequest();
    // Walks all loaded records, not just those named in the rows; untouched ones have no wanted
    // values and fall out in writeChanges.
    for (const TRecord &e : store.Depts) {
        if (e.New) {
            writeNewDepartment(api, e);
            ++out.Added;
        } else {
            writeChanges(api, S("school.department"), e, out);
        }
    }
    for (const TRecord &e : store.Grades) {
        if (e.New) {
            writeNewGrade(api, store, e);
            ++out.Added;
        } else {
            writeChanges(api, S("school.grade"), e, out);
        }
    }
    // Runs after the ids are known and before the request is sent, so what it adds may refer to
    // new grades and travels in the same document.
    if (more)
        more();
    ExecuteImport(api, true, out);
}

} // namespace

QString TImportOutcome::SkippedText() const
{
    return Skipped.join(S("\r\n"));
}

QString ImportedClassFullName(const QString &grade, const QString &name)
{
    // As the plan import names a class it adds.
    return ClassCompleteName(grade, name);
}

// The store does the matching: a name that exists or is repeated finds its record, and only the
// rest are added. No wanted values are set, so existing departments produce no update.
TImportOutcome BatchAddDepartments(TRemoteApi &api, const QStringList &lines)
{
    TImportOutcome out;
    TSchoolStore store;
    if (!store.Load(api, false, out.Message))
        return out;
    for (QString line : lines) {
        line = CleanName(line);
        if (!line.isEmpty())
            store.Department(line, true);
    }
    writeAll(api, store, out);
    return out;
}

TImportOutcome ImportDepartments(TRemoteApi &api, const TQMemTable &table)
{
    TImportOutcome out;
    TSchoolStore store;
    if (!store.Load(api, false, out.Message))
        return out;
    const TImportRows rows(table);
    QSet<QString> asked;
    for (int i = 0; i < rows.Count(); ++i) {
        const QString name = rows.Name(i, "学部/院系/专业名称", out.Skipped);
        if (name.isEmpty())
            continue;
        const int at = store.Department(name, true);
        const QString shortName = rows.Text(i, "short_name");
        if (!asked.contains(name) && !shortName.isEmpty())
            store.Depts[at].NewShortName = shortName;
        // Marked even when the short name was blank, so the first row for a name decides. For rows
        // ("A", blank) and ("A", "x") the "x" is ignored.
        asked.insert(name);
    }
    writeAll(api, store, out);
    return out;
}

TImportOutcome ImportGrades(TRemoteApi &api, const TQMemTable &table, bool withShortName)
{
    TImportOutcome out;
    TSchoolStore store;
    if (!store.Load(api, false, out.Message))
        return out;
    const TImportRows rows(table);
    QSet<QString> asked;
    for (int i = 0; i < rows.Count(); ++i) {
        const QString name = rows.Name(i, "年级名称", out.Skipped);
        if (name.isEmpty())
            continue;
        // A blank department gives -1, and the grade is then matched or created without one.
        const int dept = store.Department(rows.Text(i, "dept_name"), true);
        const int at = store.Grade(dept, name, true);
        const QString k = key(dept, name);
        if (asked.contains(k))
            continue;
        asked.insert(k);
        // Taken only after Grade has returned, since creating a grade may reallocate the vector
        // and leave an earlier reference dangling.
        TRecord &g = store.Grades[at];
        g.NewSequence = rows.Int(i, "sequence");
        if (withShortName) {
            const QString shortName = rows.Text(i, "short_name");
            if (!shortName.isEmpty())
                g.NewShortName = shortName;
        }
    }
    writeAll(api, store, out);
    return out;
}

TImportOutcome ImportClasses(TRemoteApi &api, const TQMemTable &table)
{
    TImportOutcome out;
    TSchoolStore store;
    if (!store.Load(api, true, out.Message))
        return out;
    const TImportRows rows(table);
    QSet<QString> asked;
    for (int i = 0; i < rows.Count(); ++i) {
        const QString name = rows.Name(i, "班级名称", out.Skipped);
        if (name.isEmpty())
            continue;
        const QString deptName = rows.Text(i, "dept_name");
        const QString gradeName = rows.Text(i, "grade_name");
        // Tested before the store is asked for anything, so a skipped row doesn't leave behind a
        // department or grade created on its account.
        if (deptName.isEmpty() || gradeName.isEmpty()) {
            out.Skipped << ImportRowText(i, S("班级[%1]的学部/院系/专业或年级名称为空，已跳过").arg(name));
            continue;
        }
        const int grade = store.Grade(store.Department(deptName, true), gradeName, true);
        const QString k = key(grade, name);
        if (asked.contains(k))
            continue;
        asked.insert(k);
        int at = store.Class(grade, name);
        if (at < 0)
            at = store.AddClass(grade, name);
        // As with grades, the reference is taken after AddClass, which may move the vector's
        // contents.
        TRecord &c = store.Classes[at];
        // Set for existing classes too, so an import also rewrites a stored full name that differs
        // from the composed one.
        c.NewCompleteName = ImportedClassFullName(gradeName, name);
        c.NewSequence = rows.Int(i, "sequence");
        const QString teacher = rows.Text(i, "class_teacher_name");
        // A teacher name that isn't found leaves the value unset: an existing class keeps its
        // teacher and a new one is written with 0.
        if (store.Teachers.Contains(teacher))
            c.NewTeacherId = store.Teachers.Value(teacher);
    }
    // Deferred to writeAll because GradeId yields a new grade's real id only after the
    // reservation.
    writeAll(api, store, out, [&] {
        for (const TRecord &c : std::as_const(store.Classes)) {
            if (!c.New) {
                writeChanges(api, S("school.class"), c, out);
                continue;
            }
            api.AddGroup(S("school.class"));
            // Unlike departments and grades, classes are inserted without a reserved id, as no
            // other command in this document refers to them.
            api.AddInsert();
            api.SetDataString(S("name"), c.Name);
            api.SetDataString(S("complete_name"), c.NewCompleteName.value_or(QString()));
            api.SetDataInt(S("grade_id"), store.GradeId(c.Parent));
            api.SetDataInt(S("class_room_id"), 0);
            api.SetDataInt(S("class_teacher_id"), c.NewTeacherId.value_or(0));
            api.SetDataInt(S("sequence"), c.NewSequence.value_or(0));
            api.SetDataString(S("code"), QString());
            api.SetDataString(S("alias"), QString());
            api.SetDataInt(S("student_count"), 0);
            api.SetDataInt(S("active"), 1);
            ++out.Added;
        }
    });
    return out;
}
