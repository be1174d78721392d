/*
 * Lists, loads, edits and saves forbidden-slot rules, each stored as one course.disable header
 * with course.disable.object lines linked by order_id. The disable kind steers the work:
 * GetDisableObjectField names the id column that identifies an object, and the name column,
 * duplicate check and saved keys follow from it. Loaded and picked object lists share their column
 * names, so BuildDisableRuleName can describe either one when SaveDisableRule writes the header.
 */
#include "grids/rules/DisableRules.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "grids/rules/RuleRecordParts.h"

#include <QSet>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The eight id columns of an object row; all but the kind's own are 0.
const QStringList &objectIdColumns()
{
    static const QStringList columns{S("class_id"),         S("school_area_id"), S("grade_id"),
                                     S("teacher_group_id"), S("teacher_id"),     S("course_id"),
                                     S("place_id"),         S("class_hours_id")};
    return columns;
}

// Display columns a kind's object rows carry besides the id and name.
QStringList extraColumns(int disableType)
{
    // These names match the aliases LoadDisableObjects selects, which lets DisableObjectText read
    // picked and loaded lists alike. A name changed here must change there too.
    switch (disableType) {
    case DisableKind::Class:
        return {S("dept_name"), S("grade_name"), S("class_complete_name")};
    case DisableKind::ClassTeacher:
        return {S("class_complete_name"), S("class_teacher_id"), S("class_teacher_name")};
    case DisableKind::ClassHours:
        return {S("dept_name"), S("grade_name"), S("class_name"), S("course_name")};
    case DisableKind::Teacher:
        return {S("teacher_group_name")};
    default:
        return {};
    }
}

// The type a column of a merged list gets when the caller left the list
// without fields.
TFieldDef columnDef(const QString &name, const TQMemTable *source)
{
    // The source's own type and size win. Otherwise the name decides: "checked" and "grade_id"
    // become integers, "grade_name" a wide string of 200.
    if (source)
        if (const TField *f = source->FindField(name))
            return TFieldDef{name, f->DataType(), f->Size(), false};
    const bool number = name == QLatin1String("checked") || name.endsWith(QLatin1String("_id"));
    return TFieldDef{name, number ? ftInteger : ftWideString, number ? 0 : 200, false};
}

} // namespace

void GetDisableObjectField(int disableType, QString &field)
{
    // Class and class teacher rules share class_id, so the column alone does not tell the kind.
    switch (disableType) {
    case DisableKind::Class:
    case DisableKind::ClassTeacher:
        field = S("class_id");
        break;
    case DisableKind::ClassHours:
        field = S("class_hours_id");
        break;
    case DisableKind::Course:
        field = S("course_id");
        break;
    case DisableKind::Teacher:
        field = S("teacher_id");
        break;
    case DisableKind::TeacherGroup:
        field = S("teacher_group_id");
        break;
    case DisableKind::Place:
        field = S("place_id");
        break;
    default:
        // An unknown kind leaves field as it came in. Callers pass an empty string and test it
        // afterwards, so they must not reuse one that already holds a name.
        break;
    }
}

QString DisableObjectNameField(const QString &objectField)
{
    QString name = objectField;
    // Swaps the last three characters: "teacher_id" becomes "teacher_name". A name without the
    // suffix comes back unchanged.
    if (name.endsWith(QLatin1String("_id")))
        name.replace(name.size() - 3, 3, S("_name"));
    return name;
}

QString DisableObjectText(int disableType, const TQMemTable &objects, int row)
{
    switch (disableType) {
    case DisableKind::Class:
        return TextAt(objects, row, S("class_complete_name"));
    case DisableKind::ClassTeacher:
        // Both texts go into one arg call, which fills the places in a single pass; a "%2" inside
        // a class name is therefore not taken for a placeholder.
        return S("%1-%2").arg(TextAt(objects, row, S("class_complete_name")),
                              TextAt(objects, row, S("class_teacher_name")));
    case DisableKind::ClassHours:
        return S("%1-%2").arg(TextAt(objects, row, S("class_name")), TextAt(objects, row, S("course_name")));
    default: {
        QString field;
        GetDisableObjectField(disableType, field);
        return field.isEmpty() ? QString() : TextAt(objects, row, DisableObjectNameField(field));
    }
    }
}

// The name is a short label of at most three objects, while objectList holds them all. Four rows
// A, B, C, D give the name "A;B;C等等" and the list "A;B;C;D". No rows leave both empty.
void BuildDisableRuleName(int disableType, const TQMemTable &objects, QString &name, QString &objectList)
{
    name.clear();
    objectList.clear();
    int more = 0;
    for (int i = 0; i < objects.RecordCount(); ++i) {
        const QString text = DisableObjectText(disableType, objects, i);
        if (i == 0) {
            name = text;
            objectList = text;
            continue;
        }
        objectList += QLatin1Char(';') + text;
        if (i <= 2) {
            name += QLatin1Char(';') + text;
            ++more;
        }
    }
    if (more >= 1)
        name += S("等等");
}

bool LoadDisableRuleList(TRemoteApi &api, TQMemTable &dest, int disableType)
{
    api.ClearQuery();
    // The sort order travels inside the where text, so a further condition has to go in front of
    // "order by".
    api.AddQueryWhere(S(" 1=1 and disable_type =%1 order by sequence,id").arg(disableType));
    api.AddQueryModel(S("course.disable"));
    // The constant 0 gives each row a "checked" column, unticked at first, for the list's tick
    // marks.
    api.AddQueryFields(S("id,name,active,sequence,0 as checked"));
    TQMemTable rows;
    QString msg;
    // Rows arrive in a local table first, so a failed query leaves dest as it was.
    if (!api.Query({&rows}, msg))
        return false;
    ShowRuleRows(dest, rows);
    return true;
}

bool LoadDisableObjects(TRemoteApi &api, TQMemTable &dest, int orderId, int disableType)
{
    QString where = S("order_id =%1 and disable_type =%2 ").arg(orderId).arg(disableType);
    // Object lines without a class teacher are left out for this kind.
    if (disableType == DisableKind::ClassTeacher)
        where += S(" and class_teacher_id > 0");
    QString fields = S("id");
    switch (disableType) {
    case DisableKind::Class:
        fields += S(",class_dept_name as dept_name,class_grade_name as grade_name");
        fields += S(",class_id,class_name,class_complete_name");
        break;
    case DisableKind::ClassTeacher:
        fields += S(",class_id,class_name,class_complete_name,class_teacher_id,class_teacher_name");
        break;
    case DisableKind::ClassHours:
        // The aliases bring the class-course columns to the plain names class_name, grade_name,
        // dept_name and course_name that DisableObjectText and extraColumns use.
        fields += S(",class_hours_id,class_hours_name,class_hours_class_name as class_name"
                    ",class_hours_grade_name as grade_name,class_hours_dept_name as dept_name"
                    ",course_all_name as course_name");
        break;
    default:
        break;
    }
    // The class-course kind already names its course column.
    if (disableType != DisableKind::ClassHours)
        fields += S(",course_id,course_name");
    else
        fields += S(",course_id");
    fields += S(",place_id,place_name,teacher_id,teacher_name");
    if (disableType == DisableKind::Teacher)
        fields += S(",teacher_teacher_group_name as teacher_group_name");
    if (disableType == DisableKind::TeacherGroup)
        fields += S(",teacher_group_id,teacher_group_name");
    fields += S(",0 as checked");

    // Emptied before the query, so a failure cannot leave the objects of the previously shown rule
    // in the list.
    if (dest.Active())
        dest.EmptyDataSet();
    api.ClearQuery();
    api.AddQueryWhere(where);
    api.AddQueryModel(S("course.disable.object"));
    api.AddQueryFields(fields);
    QString msg;
    const bool ok = api.Query({&dest}, msg);
    // A list without rows ends up closed, as in MergePickedDisableObjects. Callers must therefore
    // take an inactive table as no objects, the way SaveDisableRule does.
    if (dest.Active() && dest.IsEmpty())
        dest.Close();
    return ok;
}

// Replaces the contents of dest with the picked objects, one row per object id; rows dest held
// before are dropped. An inactive source or an unknown kind returns early and leaves dest
// untouched.
void MergePickedDisableObjects(int disableType, TQMemTable &source, TQMemTable &dest)
{
    if (!source.Active())
        return;
    QString objectField;
    GetDisableObjectField(disableType, objectField);
    if (objectField.isEmpty())
        return;
    const QString nameField = DisableObjectNameField(objectField);
    QStringList columns{S("checked"), objectField, nameField};
    columns << extraColumns(disableType);

    dest.DisableControls();
    // Fields are defined only when dest has none; an existing layout is kept, and columns it lacks
    // are skipped below.
    if (dest.FieldCount() == 0) {
        QList<TFieldDef> defs;
        for (const QString &c : columns)
            defs << columnDef(c, &source);
        dest.SetFieldDefs(defs);
    }
    if (!dest.Active())
        dest.Open();
    dest.EmptyDataSet();
    QSet<int> taken;
    for (int i = 0; i < source.RecordCount(); ++i) {
        const int id = IntAt(source, i, objectField);
        // The first row of an id wins: picked ids 5, 7, 5 give the two rows 5 and 7.
        if (taken.contains(id))
            continue;
        taken.insert(id);
        dest.Append();
        for (const QString &c : columns) {
            TField *f = dest.FindField(c);
            if (!f)
                continue;
            // The picker's ticks are not carried over, because here a tick marks a row for
            // DeleteCheckedDisableObjects.
            if (c == QLatin1String("checked"))
                f->SetAsInteger(0);
            else if (source.FieldIndex(c) >= 0)
                f->SetValue(source.RowValue(i, source.FieldIndex(c)));
        }
        dest.Post();
    }
    dest.First();
    dest.EnableControls();
    if (dest.IsEmpty())
        dest.Close();
}

// The kind plays no part, as the ticks alone decide which rows go.
void DeleteCheckedDisableObjects(int, TQMemTable &list)
{
    DeleteCheckedRuleRows(list);
}

bool SaveDisableRule(TRemoteApi &api, TQMemTable &objects, int disableType, int sequence, bool active)
{
    TQMemTable copy;
    // An inactive list counts as no objects, which leaves the name and the object list empty.
    if (objects.Active())
        copy.Assign(objects);
    QString name, objectList;
    BuildDisableRuleName(disableType, copy, name, objectList);
    QString objectField;
    GetDisableObjectField(disableType, objectField);

    api.ResetRequest();
    api.DefaultModel = S("course.disable");
    api.AddGroup(S("course.disable"), S("one2many"));
    // Edit mode alone is not enough: with no positive id there is no row to update, so a new rule
    // is inserted.
    const bool edit = api.EditMode && api.CurrentId > 0;
    if (edit)
        api.AddUpdate(S("id=%1").arg(api.CurrentId), api.CurrentId);
    else
        api.AddInsert();
    api.SetDataString(S("name"), name);
    api.SetDataString(S("disable_object_list"), objectList);
    api.SetDataInt(S("disable_type"), disableType);
    api.SetDataInt(S("sequence"), sequence);
    api.SetDataInt(S("active"), active ? 1 : 0);

    if (copy.RecordCount() > 0 && !objectField.isEmpty()) {
        api.AddSubGroup(S("course.disable.object"), S("order_id"));
        for (int i = 0; i < copy.RecordCount(); ++i) {
            const int v = IntAt(copy, i, objectField);
            QString key = S("%1=%2").arg(objectField).arg(v);
            // When editing, the key is tied to the rule, as in "order_id=12 and class_id=5", so
            // the same class in another rule is not matched. A new rule has no id yet and uses
            // "class_id=5".
            if (edit)
                key = S("order_id=%1 and %2").arg(api.CurrentId).arg(key);
            // Collects the ids to keep; BuildNotInFilter below turns them into the exclusion for
            // the delete, so this loop has to run first.
            api.AddExcludedKey(QString::number(v));
            // An object listed twice is written once.
            if (!api.MarkKeyOnce(key))
                continue;
            api.AddSubRecordCheck(key, true);
            // All id columns are zeroed before the kind's own is set; in the reverse order the
            // loop would wipe the object's id.
            for (const QString &c : objectIdColumns())
                api.SetSubRecordInt(c, 0);
            api.SetSubRecordInt(objectField, v);
            // The number follows the list position, so a skipped duplicate leaves a gap: ids 5, 5,
            // 7 are stored with 1 and 3.
            api.SetSubRecordInt(S("sequence"), i + 1);
        }
    }
    if (edit) {
        // The objects taken out of the rule.
        QString notIn;
        if (!objectField.isEmpty())
            api.BuildNotInFilter(1, {objectField}, notIn);
        // Limited to this rule by order_id. With rule 12 now listing classes 5 and 7, its lines
        // for other classes are the ones to delete.
        api.AddGroup(S("course.disable.object"));
        api.AddDelete(S(" order_id=%1 ").arg(api.CurrentId) + notIn, true, S("id"));
    }
    QString msg;
    // Header, object lines and deletions were only collected so far; this one call sends them, and
    // a result of 0 or less counts as failure.
    return api.Execute(msg, true, true) > 0;
}
