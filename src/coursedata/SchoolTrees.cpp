/*
 * Builds the flat id/parent tables behind the selection trees for departments, grades, classes,
 * teachers, groups, places, courses and class hours, and loads and filters section periods. A tree
 * builder fetches its levels in one request, then adds nodes from the top level down, each level
 * leaving a hash from record ids to node ids in which the next level looks up its parents.
 * Multi-level trees number their nodes from one running counter, since record ids of different
 * levels can coincide; one-level trees use the record id itself. The destination table is replaced
 * only after the request has succeeded, while LoadSectionPeriods queries straight into it.
 */
#include "coursedata/SchoolTrees.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "coursedata/TableRows.h"

#include <QHash>
#include <QPair>
#include <QVariantList>

#include <initializer_list>
#include <memory>
#include <utility>

namespace
{

QString S(const char *s)
{
    // The literals include Chinese captions, so they have to be read as UTF-8 and not as Latin-1.
    return QString::fromUtf8(s);
}

// Narrows a condition so that one record, typically the one being acted on, is left out. The base
// must be a bare condition without an order clause, because the builders append that afterwards.
// An id of 0 or less excludes nothing; exceptId(" 1=1 ", 7) yields 1=1 and id <> 7.
QString exceptId(const QString &base, int id)
{
    return id > 0 ? base + QStringLiteral("  and id <> %1  ").arg(id) : base;
}

// Where holds more than the condition: the order by clause, and for one query a group by, travel
// in the same string.
struct TQueryDef {
    QString Model, Where, Fields;
};

// One request with one query per level; tables[i] answers defs[i].
bool queryLevels(TRemoteApi &api, const QList<TQueryDef> &defs, const QList<TQMemTable *> &tables)
{
    // The api object collects queries between calls, so the list is cleared first; anything left
    // over would shift the answers against the tables.
    api.ClearQuery();
    for (const TQueryDef &d : defs) {
        api.AddQueryWhere(d.Where);
        api.AddQueryModel(d.Model);
        api.AddQueryFields(d.Fields);
    }
    // The error text stays here; callers of the tree builders learn of a failure only through the
    // false result.
    QString msg;
    return api.Query(tables, msg, true);
}

// The flat tree table being built: the four common fields, then the kind's.
class TTreeTable
{
public:
    explicit TTreeTable(std::initializer_list<std::pair<const char *, TFieldType>> extra)
    {
        // These four fields must stay first and in this order, because Row fills them by position
        // 0 to 3. The extra fields are reached by name through Set, so their order is free.
        m_table.AddField(S("id"), ftInteger);
        m_table.AddField(S("name"), ftWideString, 32);
        m_table.AddField(S("parent_id"), ftInteger);
        m_table.AddField(S("img_state"), ftInteger);
        for (const auto &[name, type] : extra)
            m_table.AddField(QString::fromLatin1(name), type, type == ftWideString ? 32 : 0);
        m_table.Open();
        m_blank.reserve(m_table.FieldCount());
        // The blank row follows the field types, so a field that a node kind does not set reads as
        // an empty text or 0 and not as null.
        for (int i = 0; i < m_table.FieldCount(); ++i)
            m_blank << (m_table.Field(i)->DataType() == ftWideString ? QVariant(QString()) : QVariant(0));
    }

    // A new row with its node fields set and every other field 0 or empty.
    QVariantList Row(int id, const QString &name, int parent, int img) const
    {
        // Works on a copy of the blank row; nothing reaches the table until the caller passes the
        // finished row to Add.
        QVariantList r = m_blank;
        r[0] = id;
        r[1] = name;
        r[2] = parent;
        r[3] = img;
        return r;
    }
    void Set(QVariantList &row, const char *field, const QVariant &value) const
    {
        // A name the table does not have is ignored silently, so a misspelt field shows up only as
        // a value left at 0 or empty.
        const int i = m_table.FieldIndex(QString::fromLatin1(field));
        if (i >= 0)
            row[i] = value;
    }
    void Add(const QVariantList &row) { m_table.AppendRecord(row); }
    // The root has node id 0, which is the parent value given to top-level nodes. Callers pass -1
    // as its own parent, an id no node is given by the counter, so the root hangs under nothing.
    void AddRoot(int parent) { Add(Row(0, S("全部"), parent, 0)); }
    void CopyTo(TQMemTable &dest)
    {
        // Both tables are put on their first record: the source before it is copied, the
        // destination so that the caller starts at the top.
        m_table.First();
        dest.Assign(m_table);
        dest.First();
    }

private:
    TQMemTable m_table;
    QVariantList m_blank;
};

using TKey = QPair<int, int>;

// Department nodes (parent 0) keyed by department id.
QHash<int, int> addDepartments(TTreeTable &tree, const TTableRows &depts, int &counter)
{
    // Maps department id to node id. The counter is the caller's and runs on into the next level,
    // which keeps node ids unique across the whole tree.
    QHash<int, int> nodes;
    const int cId = depts.Col("id"), cName = depts.Col("name");
    for (int i = 0; i < depts.Count(); ++i) {
        const int node = IncAndGet(counter);
        QVariantList r = tree.Row(node, depts.Text(i, cName), 0, 0);
        tree.Set(r, "dept_id", depts.Int(i, cId));
        tree.Add(r);
        nodes.insert(depts.Int(i, cId), node);
    }
    return nodes;
}

// Grade nodes under their departments keyed by (department id, grade id); a
// grade without its department gets none. The first node is answered in
// *first when given.
QHash<TKey, int> addGrades(TTreeTable &tree, const TTableRows &grades, const QHash<int, int> &deptNodes,
                           int &counter, int *first = nullptr)
{
    QHash<TKey, int> nodes;
    const int cId = grades.Col("id"), cName = grades.Col("name"), cDept = grades.Col("dept_id");
    for (int i = 0; i < grades.Count(); ++i) {
        const int dept = grades.Int(i, cDept);
        const auto parent = deptNodes.constFind(dept);
        // Skipping before the counter is raised means an orphan grade uses up no node id, and
        // classes that refer to it find no parent later and drop out too.
        if (parent == deptNodes.constEnd())
            continue;
        const int node = IncAndGet(counter);
        // The hash is still empty only until the first grade has been placed, so skipped grades do
        // not count as the first one.
        if (first && nodes.isEmpty())
            *first = node;
        QVariantList r = tree.Row(node, grades.Text(i, cName), parent.value(), 0);
        tree.Set(r, "grade_id", grades.Int(i, cId));
        tree.Add(r);
        nodes.insert(TKey(dept, grades.Int(i, cId)), node);
    }
    return nodes;
}

// Shared by the trees that go down to classes or teachers. The id after sequence settles the order
// of records with equal sequence numbers.
const TQueryDef kDepts{S("school.department"), S(" 1=1 order by sequence,id"), S("id,name,0 as new_id")};
const TQueryDef kGrades{S("school.grade"), S(" 1=1 order by sequence,id"), S("id,name,dept_id,0 as new_id")};

// A one-level tree of `model` rows matching the condition: node id = record id.
bool buildFlatTree(TRemoteApi &api, TQMemTable &dest, const char *model, const QString &condition,
                   const char *idField, const char *nameField, int &firstId)
{
    // The condition must end where an order by can follow it. With one query there is one answer
    // table, and its rows become the leaves directly below the root.
    TQMemTable rows;
    if (!queryLevels(api, {{S(model), condition + S(" order by sequence,id"), S("id,name")}}, {&rows}))
        return false;
    TTreeTable tree{{idField, ftInteger}, {nameField, ftWideString}};
    tree.AddRoot(-1);
    const TTableRows r(rows);
    const int cId = r.Col("id"), cName = r.Col("name");
    // An empty result sets firstId to 0, which is also the root's node id. The counter-based
    // builders differ here: they leave the caller's variable unchanged when there is no leaf.
    firstId = r.Count() > 0 ? r.Int(0, cId) : 0;
    for (int i = 0; i < r.Count(); ++i) {
        // Because the record id is the node id, firstId can be used both to select a node and to
        // identify the record.
        QVariantList row = tree.Row(r.Int(i, cId), r.Text(i, cName), 0, 0);
        tree.Set(row, idField, r.Int(i, cId));
        tree.Set(row, nameField, r.Text(i, cName));
        tree.Add(row);
    }
    tree.CopyTo(dest);
    return true;
}

} // namespace

int IncAndGet(int &counter)
{
    // Raises before returning: a counter starting at 1000 hands out 1001 first, and the caller's
    // variable holds the last id used.
    return ++counter;
}

namespace
{
// Keeps the first leaf node handed out for the caller to select.
struct TFirstNode {
    // A reference to the caller's variable, written at the first Take only. If no leaf is placed,
    // it keeps the value the caller gave it, so callers should initialise it.
    int &node;
    bool set = false;
    int Take(int next)
    {
        if (!set) {
            node = next;
            set = true;
        }
        return next;
    }
};
} // namespace

bool LoadDeptGradeTree(TRemoteApi &api, TQMemTable &dest, int &firstGradeNode)
{
    TQMemTable depts, grades;
    if (!queryLevels(api,
                     {{S("school.department"), S(" 1=1 order by sequence "), S("id,name,0 as new_id")},
                      {S("school.grade"), S(" 1=1 order by sequence "), S("id,name,dept_id,0 as new_id")}},
                     {&depts, &grades}))
        return false;
    TTreeTable tree{{"dept_id", ftInteger}, {"grade_id", ftInteger}};
    // Departments and grades share this counter: with two departments they become 1001 and 1002,
    // and the first placed grade becomes 1003.
    int counter = 1000;
    const QHash<int, int> deptNodes = addDepartments(tree, TTableRows(depts), counter);
    int first = 0;
    const QHash<TKey, int> gradeNodes = addGrades(tree, TTableRows(grades), deptNodes, counter, &first);
    // Without a placed grade, firstGradeNode keeps the caller's value instead of being set to 0.
    if (!gradeNodes.isEmpty())
        firstGradeNode = first;
    // The root is added last here, unlike in the other trees, so the first record of the result is
    // a department whenever there is one. The parent link, not the row order, ties the nodes
    // together.
    tree.AddRoot(-1);
    tree.CopyTo(dest);
    return true;
}

// Builds department, grade and class levels. The condition restricts the classes only, so
// departments and grades appear even when no class below them matches. It must not contain an
// order clause, as one is appended here.
bool BuildClassTree(TRemoteApi &api, TQMemTable &dest, const QString &classCondition, int &firstClassNode,
                    bool teacherCaption)
{
    TQMemTable depts, grades, classes;
    const TQueryDef classDef{S("school.class"), classCondition + S(" order by sequence,id"),
                             S("id,name,dept_id,dept_name,grade_id,grade_name,complete_name,class_teacher_id,"
                               "class_teacher_name,is_locked")};
    if (!queryLevels(api, {kDepts, kGrades, classDef}, {&depts, &grades, &classes}))
        return false;
    TTreeTable tree{{"dept_id", ftInteger},
                    {"dept_name", ftWideString},
                    {"grade_id", ftInteger},
                    {"grade_name", ftWideString},
                    {"class_id", ftInteger},
                    {"class_teacher_id", ftInteger},
                    {"class_name", ftWideString},
                    {"class_complete_name", ftWideString},
                    {"class_teacher_name", ftWideString},
                    {"class_is_locked", ftInteger}};
    // Parents are added before their children from here on: root, departments, grades, then
    // classes.
    tree.AddRoot(-1);
    int counter = 1000;
    const QHash<int, int> deptNodes = addDepartments(tree, TTableRows(depts), counter);
    const QHash<TKey, int> gradeNodes = addGrades(tree, TTableRows(grades), deptNodes, counter);

    const TTableRows c(classes);
    const int cId = c.Col("id"), cName = c.Col("name"), cDept = c.Col("dept_id"),
              cDeptName = c.Col("dept_name"), cGrade = c.Col("grade_id"), cGradeName = c.Col("grade_name"),
              cFull = c.Col("complete_name"), cTeacher = c.Col("class_teacher_id"),
              cTeacherName = c.Col("class_teacher_name"), cLocked = c.Col("is_locked");
    TFirstNode first{firstClassNode};
    for (int i = 0; i < c.Count(); ++i) {
        // The parent is looked up by department and grade together. A class naming department 2
        // and grade 5 is left out if grade 5 belongs to department 1, since only the key (1,5)
        // exists.
        const auto parent = gradeNodes.constFind(TKey(c.Int(i, cDept), c.Int(i, cGrade)));
        if (parent == gradeNodes.constEnd())
            continue;
        // Taken after the parent check, so the first node reported is a class that is really in
        // the tree.
        const int node = first.Take(IncAndGet(counter));
        // Only the value 1 counts as locked and selects image state 3; other values give 1. The
        // class_is_locked field further down keeps the value as it was read.
        const int locked = c.Int(i, cLocked) == 1 ? 1 : 0;
        // The teacher's name goes into the node caption only, as in "1班-王老师"; class_name keeps the
        // plain name for callers that need it.
        const QString caption =
            teacherCaption ? c.Text(i, cName) + QLatin1Char('-') + c.Text(i, cTeacherName) : c.Text(i, cName);
        QVariantList r = tree.Row(node, caption, parent.value(), locked ? 3 : 1);
        tree.Set(r, "dept_id", c.Int(i, cDept));
        tree.Set(r, "dept_name", c.Text(i, cDeptName));
        tree.Set(r, "grade_id", c.Int(i, cGrade));
        tree.Set(r, "grade_name", c.Text(i, cGradeName));
        tree.Set(r, "class_id", c.Int(i, cId));
        tree.Set(r, "class_teacher_id", c.Int(i, cTeacher));
        tree.Set(r, "class_teacher_name", c.Text(i, cTeacherName));
        tree.Set(r, "class_name", c.Text(i, cName));
        tree.Set(r, "class_complete_name", c.Text(i, cFull));
        tree.Set(r, "class_is_locked", c.Int(i, cLocked));
        tree.Add(r);
    }
    tree.CopyTo(dest);
    return true;
}

bool LoadClassTree(TRemoteApi &api, TQMemTable &dest, int &firstClassNode)
{
    return BuildClassTree(api, dest, S("1=1"), firstClassNode);
}

bool LoadClassTreeExcept(TRemoteApi &api, TQMemTable &dest, int classId)
{
    int ignored = 0;
    return BuildClassTree(api, dest, exceptId(S(" 1=1 "), classId), ignored);
}

bool LoadClassTreeWithClassTeacher(TRemoteApi &api, TQMemTable &dest, int classId)
{
    // The first node is of no interest to this caller, but the builder writes through a reference
    // and needs a variable.
    int ignored = 0;
    // Classes without a class teacher are filtered out in the query, so the caption with the
    // teacher's name has an id behind it.
    return BuildClassTree(api, dest, exceptId(S(" 1=1 and class_teacher_id > 0"), classId), ignored, true);
}

// Builds teacher groups with their teachers below them. The condition applies to the teachers
// only, so a group without a matching teacher still appears as an empty node.
bool BuildTeacherTree(TRemoteApi &api, TQMemTable &dest, const QString &teacherCondition,
                      int &firstTeacherNode)
{
    TQMemTable groups, teachers;
    if (!queryLevels(api,
                     {{S("course.teacher.group"), S(" 1=1 order by sequence,id"), S("id,name,0 as new_id")},
                      {S("course.teacher"), teacherCondition + S(" order by sequence,id"),
                       S("id,name,teacher_group_id,teacher_group_name,is_locked,0 as new_id")}},
                     {&groups, &teachers}))
        return false;
    TTreeTable tree{{"teacher_group_id", ftInteger},
                    {"teacher_id", ftInteger},
                    {"teacher_group_name", ftWideString},
                    {"teacher_is_locked", ftInteger}};
    tree.AddRoot(-1);
    int counter = 1000;
    // Group id to node id; it also decides below whether a teacher counts as grouped, so a group
    // id that was not returned by the query is treated like no group.
    QHash<int, int> groupNodes;
    const TTableRows g(groups);
    for (int i = 0; i < g.Count(); ++i) {
        const int node = IncAndGet(counter);
        QVariantList r = tree.Row(node, g.Text(i, g.Col("name")), 0, 0);
        tree.Set(r, "teacher_group_id", g.Int(i, g.Col("id")));
        tree.Add(r);
        groupNodes.insert(g.Int(i, g.Col("id")), node);
    }
    const TTableRows t(teachers);
    const int cId = t.Col("id"), cName = t.Col("name"), cGroup = t.Col("teacher_group_id"),
              cGroupName = t.Col("teacher_group_name"), cLocked = t.Col("is_locked");
    // Teachers of no group (none set, or one since deleted) have a node of
    // their own after the groups, so that every teacher can be chosen.
    int ungrouped = -1;
    // Stops at the first teacher without a known group: one is enough to need the extra node, and
    // if there is none the node is not created.
    for (int i = 0; i < t.Count() && ungrouped < 0; ++i)
        if (!groupNodes.contains(t.Int(i, cGroup))) {
            // The id is drawn before those of the teachers. With two groups, 1001 and 1002, this
            // node becomes 1003 and the first teacher 1004.
            ungrouped = IncAndGet(counter);
            tree.Add(tree.Row(ungrouped, S("未分组教师"), 0, 0));
        }
    TFirstNode first{firstTeacherNode};
    for (int i = 0; i < t.Count(); ++i) {
        const auto group = groupNodes.constFind(t.Int(i, cGroup));
        const bool grouped = group != groupNodes.constEnd();
        const int node = first.Take(IncAndGet(counter));
        const int locked = t.Int(i, cLocked);
        // The iterator is read only when the group was found. Otherwise ungrouped is set, because
        // the loop above has already met this same teacher or an earlier one like it.
        QVariantList r =
            tree.Row(node, t.Text(i, cName), grouped ? group.value() : ungrouped, locked == 1 ? 3 : 1);
        tree.Set(r, "teacher_id", t.Int(i, cId));
        // A teacher whose group no longer exists gets group id 0 and the caption of the extra
        // node, not the stale values of the record, so the row agrees with its place in the tree.
        tree.Set(r, "teacher_group_id", grouped ? t.Int(i, cGroup) : 0);
        tree.Set(r, "teacher_group_name", grouped ? t.Text(i, cGroupName) : S("未分组教师"));
        tree.Set(r, "teacher_is_locked", locked);
        tree.Add(r);
    }
    tree.CopyTo(dest);
    return true;
}

bool LoadTeacherTree(TRemoteApi &api, TQMemTable &dest, int &firstTeacherNode)
{
    return BuildTeacherTree(api, dest, S("1=1"), firstTeacherNode);
}

bool LoadTeacherTreeExcept(TRemoteApi &api, TQMemTable &dest, int teacherId)
{
    int ignored = 0;
    return BuildTeacherTree(api, dest, exceptId(S(" 1=1 "), teacherId), ignored);
}

// A flat tree, so firstGroupId receives a record id, or 0 when no group matches. The same holds
// for the place and course trees below.
bool BuildTeacherGroupTree(TRemoteApi &api, TQMemTable &dest, const QString &condition, int &firstGroupId)
{
    return buildFlatTree(api, dest, "course.teacher.group", condition, "teacher_group_id",
                         "teacher_group_name", firstGroupId);
}

bool LoadTeacherGroupTreeExcept(TRemoteApi &api, TQMemTable &dest, int groupId)
{
    int ignored = 0;
    return BuildTeacherGroupTree(api, dest, exceptId(S(" 1=1 "), groupId), ignored);
}

bool BuildPlaceTree(TRemoteApi &api, TQMemTable &dest, const QString &condition, int &firstPlaceId)
{
    return buildFlatTree(api, dest, "course.place", condition, "place_id", "place_name", firstPlaceId);
}

bool LoadPlaceTree(TRemoteApi &api, TQMemTable &dest, int &firstPlaceId)
{
    return BuildPlaceTree(api, dest, S("1=1"), firstPlaceId);
}

bool LoadPlaceTreeExcept(TRemoteApi &api, TQMemTable &dest, int placeId)
{
    int ignored = 0;
    return BuildPlaceTree(api, dest, exceptId(S(" 1=1 "), placeId), ignored);
}

bool BuildCourseTree(TRemoteApi &api, TQMemTable &dest, const QString &condition, int &firstCourseId)
{
    return buildFlatTree(api, dest, "course.course", condition, "course_id", "course_name", firstCourseId);
}

bool LoadCourseTreeExcept(TRemoteApi &api, TQMemTable &dest, int courseId)
{
    int ignored = 0;
    // Public courses are left out here in addition to the given course; BuildCourseTree itself
    // applies only the condition it is passed.
    return BuildCourseTree(api, dest, exceptId(S(" 1=1 and is_public_course = 0 "), courseId), ignored);
}

// Shows under each grade the teachers who have class hours lines there. The query groups by
// department, grade and teacher, so a teacher with several lines in a grade appears once in it,
// while one teaching in two grades gets two nodes with different ids and the same teacher_id.
bool LoadGradeTeacherTree(TRemoteApi &api, TQMemTable &dest, int &firstTeacherNode)
{
    TQMemTable depts, grades, lines;
    if (!queryLevels(
            api,
            {{S("school.department"), S(" 1=1 order by sequence,id "), S("id,name,0 as new_id")},
             kGrades,
             {S("course.class.hours.line"),
              S(" 1=1 and teacher_id > 0") + S(" group by dept_id,grade_id,teacher_id,teacher_name") +
                  S(" order by  dept_sequence,grade_sequence,teacher_sequence"),
              S("dept_id,grade_id,teacher_id,teacher_name")}},
            {&depts, &grades, &lines}))
        return false;
    TTreeTable tree{{"dept_id", ftInteger}, {"grade_id", ftInteger}, {"teacher_id", ftInteger}};
    tree.AddRoot(-1);
    int counter = 1000;
    const QHash<int, int> deptNodes = addDepartments(tree, TTableRows(depts), counter);
    const QHash<TKey, int> gradeNodes = addGrades(tree, TTableRows(grades), deptNodes, counter);
    const TTableRows l(lines);
    const int cDept = l.Col("dept_id"), cGrade = l.Col("grade_id"), cTeacher = l.Col("teacher_id"),
              cName = l.Col("teacher_name");
    TFirstNode first{firstTeacherNode};
    for (int i = 0; i < l.Count(); ++i) {
        // Lines whose department and grade do not match a grade node are skipped, as there is
        // nowhere to hang them.
        const auto parent = gradeNodes.constFind(TKey(l.Int(i, cDept), l.Int(i, cGrade)));
        if (parent == gradeNodes.constEnd())
            continue;
        const int node = first.Take(IncAndGet(counter));
        QVariantList r = tree.Row(node, l.Text(i, cName), parent.value(), 0);
        // Teacher nodes carry grade and teacher ids; dept_id stays 0 on them, so the department
        // has to be found by going up through the parents.
        tree.Set(r, "grade_id", l.Int(i, cGrade));
        tree.Set(r, "teacher_id", l.Int(i, cTeacher));
        tree.Add(r);
    }
    tree.CopyTo(dest);
    return true;
}

// Builds four levels: department, grade, class and class hours. The where argument restricts the
// class hours only, and an order clause is appended to it, so it must be a bare condition. Classes
// without matching hours remain as nodes without children.
bool LoadClassHoursTree(TRemoteApi &api, TQMemTable &dest, int &firstNode, const QString &where)
{
    TQMemTable depts, grades, classes, rows;
    if (!queryLevels(api,
                     {kDepts,
                      kGrades,
                      {S("school.class"), S(" 1=1 order by sequence,id"),
                       S("id,name,dept_id,dept_name,grade_id,grade_name,0 as new_id")},
                      {S("course.class.hours"), where + S(" order by sequence,id"),
                       S("id,name,dept_id,dept_name,grade_id,grade_name,class_id") +
                           S(",class_complete_name,class_name") +
                           S(",course_all_name as course_name,teacher_all_name as teacher_name")}},
                     {&depts, &grades, &classes, &rows}))
        return false;
    TTreeTable tree{{"dept_id", ftInteger},
                    {"dept_name", ftWideString},
                    {"grade_id", ftInteger},
                    {"grade_name", ftWideString},
                    {"class_id", ftInteger},
                    {"class_name", ftWideString},
                    {"class_complete_name", ftWideString},
                    {"course_id", ftInteger},
                    {"course_name", ftWideString},
                    {"teacher_name", ftWideString},
                    {"class_hours_id", ftInteger},
                    {"class_hours_name", ftWideString}};
    tree.AddRoot(-1);
    // One department, two grades and three placed classes take 1001 to 1006, which makes 1007 the
    // first class hours node.
    int counter = 1000;
    const QHash<int, int> deptNodes = addDepartments(tree, TTableRows(depts), counter);
    const QHash<TKey, int> gradeNodes = addGrades(tree, TTableRows(grades), deptNodes, counter);

    // The department is missing from this key because a class gets in only after its department
    // and grade pair has been matched.
    QHash<TKey, int> classNodes; // (grade id, class id)
    const TTableRows c(classes);
    const int cId = c.Col("id"), cName = c.Col("name"), cDept = c.Col("dept_id"),
              cDeptName = c.Col("dept_name"), cGrade = c.Col("grade_id"), cGradeName = c.Col("grade_name");
    for (int i = 0; i < c.Count(); ++i) {
        const auto parent = gradeNodes.constFind(TKey(c.Int(i, cDept), c.Int(i, cGrade)));
        if (parent == gradeNodes.constEnd())
            continue;
        const int node = IncAndGet(counter);
        // Class nodes are not reported as the first node; that is kept for the class hours level.
        // They carry class_id but leave class_hours_id at 0, which tells them apart from the
        // leaves.
        QVariantList r = tree.Row(node, c.Text(i, cName), parent.value(), 0);
        tree.Set(r, "dept_name", c.Text(i, cDeptName));
        tree.Set(r, "grade_name", c.Text(i, cGradeName));
        tree.Set(r, "class_id", c.Int(i, cId));
        tree.Add(r);
        classNodes.insert(TKey(c.Int(i, cGrade), c.Int(i, cId)), node);
    }

    const TTableRows p(rows);
    const int pId = p.Col("id"), pName = p.Col("name"), pDeptName = p.Col("dept_name"),
              pGrade = p.Col("grade_id"), pGradeName = p.Col("grade_name"), pClass = p.Col("class_id"),
              pFull = p.Col("class_complete_name"), pClassName = p.Col("class_name"),
              pCourse = p.Col("course_name"), pTeacher = p.Col("teacher_name");
    TFirstNode first{firstNode};
    for (int i = 0; i < p.Count(); ++i) {
        // The hours record must name the same grade as its class. A record that still gives
        // another grade, or a class that was not placed, is left out.
        const auto parent = classNodes.constFind(TKey(p.Int(i, pGrade), p.Int(i, pClass)));
        if (parent == classNodes.constEnd())
            continue;
        const int node = first.Take(IncAndGet(counter));
        // The caption is the course name; the record's own name is kept in class_hours_name.
        QVariantList r = tree.Row(node, p.Text(i, pCourse), parent.value(), 0);
        tree.Set(r, "dept_name", p.Text(i, pDeptName));
        tree.Set(r, "grade_name", p.Text(i, pGradeName));
        tree.Set(r, "class_id", p.Int(i, pClass));
        tree.Set(r, "class_name", p.Text(i, pClassName));
        tree.Set(r, "class_complete_name", p.Text(i, pFull));
        tree.Set(r, "course_name", p.Text(i, pCourse));
        tree.Set(r, "teacher_name", p.Text(i, pTeacher));
        tree.Set(r, "class_hours_id", p.Int(i, pId));
        tree.Set(r, "class_hours_name", p.Text(i, pName));
        tree.Add(r);
    }
    tree.CopyTo(dest);
    return true;
}

bool LoadClassHoursTreeExcept(TRemoteApi &api, TQMemTable &dest, int classHoursId)
{
    int ignored = 0;
    // The exclusion is handed on as the where argument, so it removes one class hours record and
    // leaves its class in place.
    return LoadClassHoursTree(api, dest, ignored, exceptId(S(" 1=1 "), classHoursId));
}

bool LoadSectionPeriods(TRemoteApi &api, TQMemTable &dest)
{
    // An open table is emptied before the request, so rows from an earlier load cannot be taken
    // for the result of a failed one. This differs from the trees, which keep their old content on
    // failure.
    if (dest.Active())
        dest.EmptyDataSet();
    api.ClearQuery();
    // Only active course periods with a positive section index are loaded, ordered by time type
    // and then by index within it.
    api.AddQueryWhere(S(" 1=1 and active =1 and is_course = 1  and section_index > 0 ") +
                      S(" order by time_type,section_index"));
    api.AddQueryModel(S("school.section.period"));
    api.AddQueryFields(S("id,name,time_type,section_index,is_course,active") + S(",from_time,to_time") +
                       S(",from_time_bak,to_time_bak") + S(",id as section_period_id"));
    QString msg;
    return api.Query({&dest}, msg, true);
}

// Narrows loaded periods to the chosen parts of the day: time type 1 is morning, 2 to 4 regular
// and 5 evening.
void FilterPeriodsByTimeType(TQMemTable &dataset, bool morning, bool regular, bool evening)
{
    // With all three chosen the dataset is not touched at all, so no condition on time_type is
    // applied.
    if (morning && regular && evening)
        return;
    QString condition;
    if (morning)
        condition = S(" time_type =1 ");
    // Each part is joined with "or" only if one stands before it; otherwise the condition would
    // begin with a stray "or".
    if (regular)
        condition += condition.isEmpty() ? S("(time_type > 1 and  time_type <5) ")
                                         : S(" or (time_type > 1 and  time_type <5)");
    if (evening)
        condition += condition.isEmpty() ? S(" time_type =5 ") : S(" or time_type =5 ");
    if (condition.isEmpty())
        condition = S("1=0"); // no period type chosen: no periods
    // The brackets are needed because "and" binds tighter than "or". Morning with evening gives
    // 1=1 and (time_type =1 or time_type =5).
    FilterDataSet(S("1=1") + QStringLiteral(" and (%1)").arg(condition), &dataset);
}
