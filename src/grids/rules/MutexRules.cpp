/*
 * Turns a rule kind code into the column names and Chinese words the rule editors need, then uses
 * them to shape object lists, check them and render them as text. The kind code drives everything:
 * it selects the family, the object column and whether teacher group columns exist, and each list
 * routine resolves these through kindColumns. The checks and text builders only read their lists
 * and hand results back through reference arguments, while the prepare, merge and delete routines
 * change the lists themselves. A closed list counts as empty throughout.
 */
#include "grids/rules/MutexRules.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "grids/rules/MutexKindColumns.h"
#include "grids/rules/RuleRecordParts.h"

#include <QSet>
#include <QStringList>

namespace MutexParts
{

// Asks for the record count only while the table is open, so loops over a closed list run zero
// times.
int rowsOf(const TQMemTable &t)
{
    return t.Active() ? t.RecordCount() : 0;
}

// For an unlisted code the getters write nothing, so the column names and the kind word stay
// empty; MergePickedMutexObjects relies on that to stop early.
TKindColumns kindColumns(int mutexType)
{
    TKindColumns k;
    GetMutexObjectField(mutexType, k.objectField);
    k.nameField = MutexObjectNameField(k.objectField);
    GetMutexObjectKindName(mutexType, k.kindWord);
    k.teacher = IsTeacherMutexKind(mutexType);
    return k;
}

} // namespace MutexParts

using namespace MutexParts;

namespace
{

QList<TFieldDef> objectListDefs(int mutexType)
{
    const TKindColumns k = kindColumns(mutexType);
    QList<TFieldDef> defs{{S("checked"), ftInteger, 0, false},
                          {S("id"), ftInteger, 0, false},
                          {k.objectField, ftInteger, 0, false},
                          {k.nameField, ftWideString, 32, false}};
    // Only teacher kinds carry these two columns; MergePickedMutexObjects copies them under the
    // same condition, so keep both places in step.
    if (k.teacher) {
        defs << TFieldDef{S("teacher_group_id"), ftInteger, 0, false};
        defs << TFieldDef{S("teacher_group_name"), ftWideString, 32, false};
    }
    return defs;
}

// The names of a list, in list order.
QStringList namesOf(const TQMemTable &t, const QString &nameField)
{
    QStringList names;
    for (int i = 0; i < rowsOf(t); ++i)
        names << TextAt(t, i, nameField);
    return names;
}

// "a,b,c" and "a,b,c等等" (two or more objects) of one group.
void groupTexts(const QStringList &names, QString &full, QString &brief)
{
    full = names.join(QLatin1Char(','));
    // The short form stops at three names: A, B, C, D gives "A,B,C等等", while the full text keeps
    // all four.
    brief = names.mid(0, 3).join(QLatin1Char(','));
    if (names.size() >= 2)
        brief += S("等等");
}

// The last two digits of a kind name its objects: 1 teachers, 2 courses,
// anything else places.
QString byObjectKind(int mutexType, const char *teacher, const char *course, const char *place)
{
    // For example 2301 % 100 is 1 (teachers) and 2202 % 100 is 2 (courses). Callers first check
    // that the code belongs to a family, because an unlisted code such as 2401 would also end in
    // 1.
    switch (mutexType % 100) {
    case 1:
        return S(teacher);
    case 2:
        return S(course);
    default:
        return S(place);
    }
}

} // namespace

MutexFamily MutexFamilyOf(int mutexType)
{
    switch (mutexType) {
    case MutexKind::TeacherSlot:
    case MutexKind::CourseSlot:
    case MutexKind::PlaceSlot:
        return MutexFamily::Slot;
    case MutexKind::TeacherPeriod:
    case MutexKind::CoursePeriod:
    case MutexKind::PlacePeriod:
        return MutexFamily::Period;
    case MutexKind::TeacherWeekday:
    case MutexKind::CourseWeekday:
    case MutexKind::PlaceWeekday:
        return MutexFamily::Weekday;
    default:
        return MutexFamily::None;
    }
}

bool IsTeacherMutexKind(int mutexType)
{
    return mutexType == MutexKind::TeacherSlot || mutexType == MutexKind::TeacherPeriod ||
           mutexType == MutexKind::TeacherWeekday;
}

void GetMutexObjectField(int mutexType, QString &field)
{
    if (MutexFamilyOf(mutexType) != MutexFamily::None)
        field = byObjectKind(mutexType, "teacher_id", "course_id", "place_id");
}

void GetMutexObjectKindName(int mutexType, QString &caption)
{
    if (MutexFamilyOf(mutexType) != MutexFamily::None)
        caption = byObjectKind(mutexType, "教师", "课程", "场地");
}

QString MutexObjectNameField(const QString &objectField)
{
    QString name = objectField;
    // Swaps only the three-character suffix: "course_id" has 9 characters, so the replacement
    // starts at index 6 and gives "course_name". A name without the suffix, the empty one
    // included, comes back unchanged.
    if (name.endsWith(QLatin1String("_id")))
        name.replace(name.size() - 3, 3, S("_name"));
    return name;
}

// The id limit goes in before the order clause, since conditions cannot follow "order by". With
// "weekly" only ids below 8 pass, with "weekend" only ids above 7; any other setting leaves just
// the active condition.
void BuildWeekdayFilter(QString &where, QString &fields)
{
    where = S(" active = 1 ");
    const QString weekType = TSettings::GetStr(S("asweektype"));
    if (weekType == QLatin1String("weekly"))
        where += S(" and id < 8 ");
    else if (weekType == QLatin1String("weekend"))
        where += S(" and id > 7 ");
    where += S("  order by id");
    fields = S("id,name,short_name,active");
}

void PrepareMutexObjectDataset(int mutexType, TQMemTable &list1, TQMemTable &list2)
{
    const QList<TFieldDef> defs = objectListDefs(mutexType);
    for (TQMemTable *t : {&list1, &list2}) {
        // The list is closed before its field definitions are replaced, then opened with the new
        // ones; one without rows is closed again, which the routines here read as empty.
        t->Close();
        t->SetFieldDefs(defs);
        t->Open();
        if (t->IsEmpty())
            t->Close();
    }
}

// Collects the object ids of group 2 in a set, then walks group 1 against it. It appends to msg
// without clearing it, so ValidateMutexGroups can put its own lines first.
bool CheckMutexGroupOverlap(int mutexType, const TQMemTable &group1, const TQMemTable &group2, QString &msg)
{
    const TKindColumns k = kindColumns(mutexType);
    QSet<int> second;
    for (int i = 0; i < rowsOf(group2); ++i)
        second.insert(IntAt(group2, i, k.objectField));
    bool found = false;
    // Reports a repeated object once: group 1 with ids 5, 7, 5 against group 2 with id 5 gives a
    // single line.
    QSet<int> named;
    for (int i = 0; i < rowsOf(group1); ++i) {
        const int v = IntAt(group1, i, k.objectField);
        if (!second.contains(v) || named.contains(v))
            continue;
        named.insert(v);
        found = true;
        msg +=
            BulletLine(S("【%1】两组【%2】组不存同时存在").arg(TextAt(group1, i, k.nameField), k.kindWord));
    }
    return found;
}

// Two groups need at least one object each and none in common; a single group needs at least two
// objects, since one alone has nothing to exclude. The answer comes from msg being non-empty, so
// every problem must add a line, and the result of the overlap check can be ignored.
bool ValidateMutexGroups(int mutexType, const TQMemTable &group1, const TQMemTable &group2, bool isGroup,
                         QString &msg)
{
    msg.clear();
    QString kindWord;
    GetMutexObjectKindName(mutexType, kindWord);
    if (isGroup) {
        if (rowsOf(group1) == 0)
            msg += BulletLine(S("请先导入%1组1").arg(kindWord));
        if (rowsOf(group2) == 0)
            msg += BulletLine(S("请先导入%1组2").arg(kindWord));
        CheckMutexGroupOverlap(mutexType, group1, group2, msg);
    } else if (rowsOf(group1) == 0) {
        msg += BulletLine(S("请先导入互斥%1").arg(kindWord));
    } else if (rowsOf(group1) < 2) {
        msg += BulletLine(S("互斥%1至少二个，当前操作被取消").arg(kindWord));
    }
    return !msg.isEmpty();
}

bool BuildMutexRuleTexts(int mutexType, const TQMemTable &group1, const TQMemTable &group2, bool isGroup,
                         QString &name, QString &objectList)
{
    // Cleared before the first return, so a failed call never leaves texts of an earlier rule
    // behind.
    name.clear();
    objectList.clear();
    const TKindColumns k = kindColumns(mutexType);
    if (rowsOf(group1) == 0 || (isGroup && rowsOf(group2) == 0))
        return false;
    const QStringList names1 = namesOf(group1, k.nameField);
    if (isGroup) {
        QString full1, brief1, full2, brief2;
        groupTexts(names1, full1, brief1);
        groupTexts(namesOf(group2, k.nameField), full2, brief2);
        // All four values go into one arg call, which fills the places in a single pass; with
        // chained calls, a "%1" inside an object name would be taken for a place marker.
        // ParseMutexObjectText looks for these same group markers and brackets.
        const QString form = S("%1组1:<%2>|%3组2:<%4>");
        objectList = form.arg(k.kindWord, full1, k.kindWord, full2);
        name = form.arg(k.kindWord, brief1, k.kindWord, brief2);
        return true;
    }
    // One group with A, B, C, D gives the list "<A>|<B>|<C>|<D>" and the name "<A>|<B>|<C>".
    QStringList items;
    for (const QString &n : names1)
        items << S("<%1>").arg(n);
    objectList = items.join(QLatin1Char('|'));
    name = items.mid(0, 3).join(QLatin1Char('|'));
    return true;
}

bool BuildWeeklyMutexTexts(int mutexType, const TQMemTable &group1, const TQMemTable &group2,
                           const TQMemTable &weekdays, bool isGroup, QString &name, QString &objectList,
                           QString &weeklyList)
{
    weeklyList.clear();
    // Weekdays are checked before the rule texts are built, so this exit has to clear name and
    // objectList itself; on the later failure BuildMutexRuleTexts has already done so.
    if (rowsOf(weekdays) == 0) {
        name.clear();
        objectList.clear();
        return false;
    }
    if (!BuildMutexRuleTexts(mutexType, group1, group2, isGroup, name, objectList))
        return false;
    weeklyList = namesOf(weekdays, S("name")).join(QLatin1Char(','));
    return true;
}

// Joins with semicolons and without brackets, unlike the other families: A and B give the list
// "A;B" and the name "A;B等等".
bool BuildSectionMutexTexts(int mutexType, const TQMemTable &objects, QString &name, QString &objectList)
{
    name.clear();
    objectList.clear();
    const TKindColumns k = kindColumns(mutexType);
    const QStringList names = namesOf(objects, k.nameField);
    if (names.isEmpty())
        return false;
    objectList = names.join(QLatin1Char(';'));
    name = names.mid(0, 3).join(QLatin1Char(';'));
    if (names.size() >= 2)
        name += S("等等");
    return true;
}
// Matches rows by object id, not by name. Both early returns come before DisableControls, so its
// call is always paired with EnableControls.
void MergePickedMutexObjects(int mutexType, TQMemTable &source, TQMemTable &dest)
{
    if (!source.Active())
        return;
    const TKindColumns k = kindColumns(mutexType);
    if (k.objectField.isEmpty())
        return;
    QStringList columns{k.objectField, k.nameField};
    if (k.teacher)
        columns << S("teacher_group_id") << S("teacher_group_name");

    dest.DisableControls();
    // Definitions are set only when dest has none, so a list that is already laid out keeps its
    // columns and rows. It must be open before its ids are read and rows are appended.
    if (dest.FieldCount() == 0)
        dest.SetFieldDefs(objectListDefs(mutexType));
    if (!dest.Active())
        dest.Open();
    QSet<int> taken;
    for (int i = 0; i < dest.RecordCount(); ++i)
        taken.insert(IntAt(dest, i, k.objectField));
    for (int i = 0; i < source.RecordCount(); ++i) {
        const int id = IntAt(source, i, k.objectField);
        if (taken.contains(id))
            continue;
        // Recording the id at once also drops duplicates within source, not just objects dest
        // already held.
        taken.insert(id);
        dest.Append();
        // New rows start unticked, whatever the picker had ticked; otherwise the next delete of
        // checked rows would take them too.
        if (TField *f = dest.FindField(S("checked")))
            f->SetAsInteger(0);
        for (const QString &c : columns) {
            TField *f = dest.FindField(c);
            const int sf = source.FieldIndex(c);
            // A column missing on either side is skipped, so a source without teacher group
            // columns can still be merged.
            if (f && sf >= 0)
                f->SetValue(source.RowValue(i, sf));
        }
        dest.Post();
    }
    dest.First();
    dest.EnableControls();
    if (dest.IsEmpty())
        dest.Close();
}

// The kind is not needed, because the "checked" column has the same name in every kind's list.
void DeleteCheckedMutexObjects(int, TQMemTable &list)
{
    DeleteCheckedRuleRows(list);
}
