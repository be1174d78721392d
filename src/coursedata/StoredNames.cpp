/*
 * Turns the name changes of a command document still being built into updates of the texts copied
 * from those names. The updates found in api.Request become one TPending, which is laid over the
 * stored records; the plan texts are then rebuilt from their lines and compared with what is
 * stored, so a row that already matches gets no update. Reading comes first and appending last,
 * which is why a failed read leaves the document as it was. ChangesCopiedNames uses the same
 * TPending but only compares and appends nothing.
 */
#include "coursedata/StoredNames.h"

#include "core/api/QMsgPack.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/PendingUpdates.h"
#include "coursedata/PlanImportStore.h"
#include "coursedata/TableRows.h"

#include <QHash>
#include <QVector>

#include <optional>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// What the document about to run gives the records whose names are copied.
struct TPending {
    struct TClass {
        // An unset optional means the document does not write that field, which differs from
        // writing an empty text or grade 0.
        std::optional<QString> Name, Complete;
        std::optional<int> Grade;
    };
    QHash<int, QString> Course, Teacher, Group, Place, Grade;
    QHash<int, int> TeacherGroup; // teacher → its new group
    QHash<int, TClass> Class;
    bool Empty() const
    {
        return Course.isEmpty() && Teacher.isEmpty() && Group.isEmpty() && Place.isEmpty() &&
               Grade.isEmpty() && TeacherGroup.isEmpty() && Class.isEmpty();
    }
};

// Sorts the updates by model into maps from record id to new value. A teacher's move to another
// group is kept apart from the name, because either can be written without the other.
TPending readPending(const TQMsgPack &request)
{
    TPending p;
    for (const TPendingUpdate &u : PendingUpdates(request)) {
        const QString &model = u.Model;
        const int id = u.Id;
        const TQMsgPack *data = u.Data;
        const TQMsgPack *name = data->ItemByName(S("name"));
        // An update without a name field leaves no entry, so editing other fields of a record does
        // not count as renaming it.
        auto take = [&](QHash<int, QString> &into) {
            if (name)
                into.insert(id, name->AsString());
        };
        if (model == S("course.course")) {
            take(p.Course);
        } else if (model == S("course.teacher")) {
            take(p.Teacher);
            if (const TQMsgPack *v = data->ItemByName(S("teacher_group_id")))
                p.TeacherGroup.insert(id, v->AsInteger());
        } else if (model == S("course.teacher.group")) {
            take(p.Group);
        } else if (model == S("course.place")) {
            take(p.Place);
        } else if (model == S("school.grade")) {
            take(p.Grade);
        } else if (model == S("school.class")) {
            TPending::TClass c;
            if (name)
                c.Name = name->AsString();
            if (const TQMsgPack *v = data->ItemByName(S("complete_name")))
                c.Complete = v->AsString();
            if (const TQMsgPack *v = data->ItemByName(S("grade_id")))
                c.Grade = v->AsInteger();
            // A class update that carries none of the three fields is dropped; otherwise Empty()
            // would answer false and cause needless reads.
            if (c.Name || c.Complete || c.Grade)
                p.Class.insert(id, c);
        }
    }
    return p;
}

void addQuery(TRemoteApi &api, const char *model, const char *where, const char *fields)
{
    api.AddQueryWhere(S(where));
    api.AddQueryModel(S(model));
    api.AddQueryFields(S(fields));
}

// id → name of an answered table of id and name.
QHash<int, QString> namesOf(const TQMemTable &table)
{
    // An inactive table counts no rows, so it gives an empty map. AddStoredNameUpdates relies on
    // this for tables it did not ask for.
    const TTableRows r(table);
    QHash<int, QString> out;
    const int id = r.Col("id"), name = r.Col("name");
    for (int i = 0; i < r.Count(); ++i)
        out.insert(r.Int(i, id), r.Text(i, name));
    return out;
}

const char *const kPlanTexts[4] = {"course_all_name", "teacher_all_name", "teacher_group_all_name",
                                   "place_all_name"};

// The stored texts a plan row is to get.
struct TPlanUpdate {
    int Id = 0;
    QString Texts[4]; // in the order of kPlanTexts
    QString Name;
};

// The plan rows whose stored texts differ once `p` is written; `classFull`
// holds the full names of the classes the document changes. False when a
// read failed.
bool planUpdates(TRemoteApi &api, const TPending &p, const QHash<int, QString> &groupNames,
                 const QHash<int, QString> &classFull, QList<TPlanUpdate> &out, QString &msg)
{
    TQMemTable rows, lines;
    api.ClearQuery();
    addQuery(api, "course.class.hours", "1=1",
             "id,name,class_id,grade_name,class_name,class_complete_name,course_all_name,teacher_all_name,"
             "teacher_group_all_name,place_all_name");
    // The sort order rides on the where text. It decides the order in which the names of a plan
    // row are handed to BuildClassHoursNames.
    addQuery(api, "course.class.hours.line", "1=1 order by week_num,sequence,id",
             "order_id,week_num,sequence,course_id,course_name,teacher_id,teacher_name,teacher_group_id,"
             "teacher_group_name,place_id,place_name");
    if (!api.Query({&rows, &lines}, msg, false))
        return false;
    const TTableRows r(rows), l(lines);

    // Line indexes grouped by plan row id; appending keeps the order of the query within each
    // group. A plan row without lines gets an empty list and is still compared below.
    QHash<int, QVector<int>> linesOf;
    const int lOrder = l.Col("order_id");
    for (int i = 0; i < l.Count(); ++i)
        linesOf[l.Int(i, lOrder)].append(i);
    const int lCourseId = l.Col("course_id"), lCourse = l.Col("course_name"),
              lTeacherId = l.Col("teacher_id"), lTeacher = l.Col("teacher_name"),
              lGroupId = l.Col("teacher_group_id"), lGroup = l.Col("teacher_group_name"),
              lPlaceId = l.Col("place_id"), lPlace = l.Col("place_name"), lWeek = l.Col("week_num");
    const int rId = r.Col("id"), rName = r.Col("name"), rClassId = r.Col("class_id"),
              rClass = r.Col("class_name"), rFull = r.Col("class_complete_name"),
              rGrade = r.Col("grade_name");
    const int rTexts[4] = {r.Col(kPlanTexts[0]), r.Col(kPlanTexts[1]), r.Col(kPlanTexts[2]),
                           r.Col(kPlanTexts[3])};

    for (int i = 0; i < r.Count(); ++i) {
        const int id = r.Int(i, rId);
        QList<TClassHoursNameLine> named;
        for (int k : linesOf.value(id)) {
            const int teacher = l.Int(k, lTeacherId);
            QString group;
            // For a teacher who changes group, the group stored with the line is out of date, so
            // the name comes from groupNames, which already includes renamed groups. If teacher 7
            // moves to group 3 and the document also renames group 3, the new name of group 3 is
            // used.
            if (p.TeacherGroup.contains(teacher)) {
                group = groupNames.value(p.TeacherGroup.value(teacher));
            } else {
                // The pending name wins and the text read with the line is the fallback; course,
                // teacher and place below work the same way.
                group = p.Group.value(l.Int(k, lGroupId), l.Text(k, lGroup));
            }
            named.append({p.Course.value(l.Int(k, lCourseId), l.Text(k, lCourse)),
                          p.Teacher.value(teacher, l.Text(k, lTeacher)), group,
                          p.Place.value(l.Int(k, lPlaceId), l.Text(k, lPlace)), l.Int(k, lWeek)});
        }
        const TClassHoursNames names = BuildClassHoursNames(named);
        TPlanUpdate u{id, {names.Course, names.Teacher, names.TeacherGroup, names.Place}, QString()};
        const int classId = r.Int(i, rClassId);
        // classFull has entries only for classes the document touches, so for other classes the
        // full name is made from the plan row's own columns.
        const QString full = classFull.contains(classId)
                                 ? classFull.value(classId)
                                 : ClassFullName(r.Text(i, rFull), r.Text(i, rGrade), r.Text(i, rClass));
        u.Name = ClassHoursDisplayName(full, u.Texts[0]);
        // The display name and the four texts must all match for the row to be left out; the loop
        // ends at the first difference.
        bool same = r.Text(i, rName) == u.Name;
        for (int t = 0; t < 4 && same; ++t)
            same = r.Text(i, rTexts[t]) == u.Texts[t];
        if (!same)
            out.append(u);
    }
    return true;
}

void appendPlanUpdates(TRemoteApi &api, const QList<TPlanUpdate> &updates)
{
    // Writes all five texts of a row even when one differs, each row as its own group with an
    // update by id.
    for (const TPlanUpdate &u : updates) {
        api.AddGroup(S("course.class.hours"));
        api.AddUpdate(QStringLiteral("id=%1").arg(u.Id), u.Id);
        for (int t = 0; t < 4; ++t)
            api.SetDataString(QString::fromLatin1(kPlanTexts[t]), u.Texts[t]);
        api.SetDataString(S("name"), u.Name);
    }
}
} // namespace

int AddClassHoursNameUpdates(TRemoteApi &api, QString &msg)
{
    // With an empty TPending each lookup falls back to the text read with the line, so the
    // comparison is against current names. The empty group map does no harm, since it is consulted
    // only for moved teachers.
    QList<TPlanUpdate> updates;
    if (!planUpdates(api, TPending(), {}, {}, updates, msg))
        return -1;
    appendPlanUpdates(api, updates);
    return int(updates.size());
}

bool ChangesCopiedNames(TRemoteApi &api, bool &changes, QString &msg)
{
    changes = false;
    const TPending p = readPending(api.Request);
    if (p.Empty())
        return true;
    // The stored records the document touches, one table per model.
    TQMemTable courses, teachers, groups, places, grades, classes;
    QList<TQMemTable *> tables;
    api.ClearQuery();
    // Adds the query and its table together, which keeps both lists in the same order. Ids 4 and 9
    // become "id in (4,9)"; without ids nothing is asked, as an empty list is not valid SQL.
    auto ask = [&](const char *model, QList<int> ids, const char *fields, TQMemTable &into) {
        if (ids.isEmpty())
            return;
        QStringList texts;
        for (int id : ids)
            texts << QString::number(id);
        addQuery(api, model, qPrintable(S("id in (%1)").arg(texts.join(QLatin1Char(',')))), fields);
        tables << &into;
    };
    // Teachers who are renamed and teachers who only change group are read in one query; the test
    // keeps an id found in both maps from being listed twice.
    QList<int> teacherIds = p.Teacher.keys();
    for (int id : p.TeacherGroup.keys())
        if (!p.Teacher.contains(id))
            teacherIds << id;
    ask("course.course", p.Course.keys(), "id,name", courses);
    ask("course.teacher", teacherIds, "id,name,teacher_group_id", teachers);
    ask("course.teacher.group", p.Group.keys(), "id,name", groups);
    ask("course.place", p.Place.keys(), "id,name", places);
    ask("school.grade", p.Grade.keys(), "id,name", grades);
    ask("school.class", p.Class.keys(), "id,name,complete_name,grade_id", classes);
    if (!api.Query(tables, msg, false))
        return false;
    auto differs = [](const QHash<int, QString> &pending, const TQMemTable &stored) {
        if (pending.isEmpty())
            return false;
        const QHash<int, QString> was = namesOf(stored);
        // An id with no stored record counts as a change, because there is nothing to show that
        // the name stays the same.
        for (auto it = pending.cbegin(); it != pending.cend(); ++it)
            if (!was.contains(it.key()) || was.value(it.key()) != it.value())
                return true;
        return false;
    };
    changes = differs(p.Course, courses) || differs(p.Teacher, teachers) || differs(p.Group, groups) ||
              differs(p.Place, places) || differs(p.Grade, grades);
    QHash<int, int> groupOf;
    const TTableRows t(teachers);
    for (int i = 0; i < t.Count(); ++i)
        groupOf.insert(t.Int(i, t.Col("id")), t.Int(i, t.Col("teacher_group_id")));
    for (auto it = p.TeacherGroup.cbegin(); !changes && it != p.TeacherGroup.cend(); ++it)
        changes = !groupOf.contains(it.key()) || groupOf.value(it.key()) != it.value();
    QHash<int, TPending::TClass> storedClasses;
    const TTableRows c(classes);
    for (int i = 0; i < c.Count(); ++i)
        storedClasses.insert(
            c.Int(i, c.Col("id")),
            {c.Text(i, c.Col("name")), c.Text(i, c.Col("complete_name")), c.Int(i, c.Col("grade_id"))});
    for (auto it = p.Class.cbegin(); !changes && it != p.Class.cend(); ++it) {
        const TPending::TClass &now = it.value();
        const TPending::TClass was = storedClasses.value(it.key());
        // Only fields the update carries are compared, so a missing field is not taken for a
        // change. The first test also covers the default value that `was` holds when the class is
        // not stored.
        changes = !storedClasses.contains(it.key()) || (now.Name && now.Name != was.Name) ||
                  (now.Complete && now.Complete != was.Complete) || (now.Grade && now.Grade != was.Grade);
    }
    return true;
}

int AddStoredNameUpdates(TRemoteApi &api, QString &msg)
{
    msg.clear();
    const TPending p = readPending(api.Request);
    if (p.Empty())
        return 0;

    // Classes and grades are read only when the document changes one, the
    // groups only when it moves a teacher to another group.
    TQMemTable classes, grades, groups;
    QList<TQMemTable *> tables;
    api.ClearQuery();
    if (!p.Class.isEmpty() || !p.Grade.isEmpty()) {
        addQuery(api, "school.class", "1=1", "id,name,complete_name,grade_id");
        addQuery(api, "school.grade", "1=1", "id,name");
        tables << &classes << &grades;
    }
    if (!p.TeacherGroup.isEmpty()) {
        addQuery(api, "course.teacher.group", "1=1", "id,name");
        tables << &groups;
    }
    // When only courses, teachers, groups or places are renamed, no table is needed here; the
    // class loop below then has no rows to go through.
    if (!tables.isEmpty() && !api.Query(tables, msg, false))
        return -1;
    // Old and new grade names are both needed: the old ones show whether a full name is still the
    // made one, the new ones build its replacement.
    const QHash<int, QString> oldGrades = namesOf(grades);
    QHash<int, QString> newGrades = oldGrades;
    for (auto it = p.Grade.begin(); it != p.Grade.end(); ++it)
        newGrades.insert(it.key(), it.value());
    QHash<int, QString> groupNames = namesOf(groups);
    for (auto it = p.Group.begin(); it != p.Group.end(); ++it)
        groupNames.insert(it.key(), it.value());

    // Classes: the full name made of grade and name follows them; the full
    // names of every class the document touches feed the plan rows' names.
    QList<QPair<int, QString>> completeUpdates;
    QHash<int, QString> classFull;
    const TTableRows c(classes);
    const int cId = c.Col("id"), cName = c.Col("name"), cFull = c.Col("complete_name"),
              cGrade = c.Col("grade_id");
    for (int i = 0; i < c.Count(); ++i) {
        const int id = c.Int(i, cId);
        const int oldGrade = c.Int(i, cGrade);
        const TPending::TClass change = p.Class.value(id);
        // Testing the stored grade is enough: a class moved into a renamed grade has an entry of
        // its own in p.Class.
        if (!p.Class.contains(id) && !p.Grade.contains(oldGrade))
            continue;
        const QString oldName = c.Text(i, cName), oldFull = c.Text(i, cFull);
        const QString name = change.Name.value_or(oldName);
        const int grade = change.Grade.value_or(oldGrade);
        QString full = change.Complete.value_or(oldFull);
        // A full name is remade only if the document does not alter it and it equals the one made
        // from the old grade and name. If grade "高一" becomes "高二", a class still holding
        // ClassCompleteName("高一", name) gets the one made with "高二"; a full name that differs from
        // the made one is kept.
        if (full == oldFull && oldFull == ClassCompleteName(oldGrades.value(oldGrade), oldName)) {
            const QString made = ClassCompleteName(newGrades.value(grade), name);
            if (made != full) {
                full = made;
                completeUpdates.append({id, made});
            }
        }
        // Recorded even when complete_name stays, because the plan rows' display names are also
        // built from the new grade and class name.
        classFull.insert(id, ClassFullName(full, newGrades.value(grade), name));
    }
    QList<TPlanUpdate> plans;
    if (!planUpdates(api, p, groupNames, classFull, plans, msg))
        return -1;
    // Appending starts only here, after the last read has succeeded, so the -1 returns above leave
    // no partial set of updates behind.
    for (const auto &u : std::as_const(completeUpdates)) {
        api.AddGroup(S("school.class"));
        api.AddUpdate(QStringLiteral("id=%1").arg(u.first), u.first);
        api.SetDataString(S("complete_name"), u.second);
    }
    appendPlanUpdates(api, plans);
    return int(completeUpdates.size() + plans.size());
}
