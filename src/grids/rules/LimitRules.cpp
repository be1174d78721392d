/*
 * Stores lesson-cap rules: saves one rule from an editor, loads it back, deletes rules, and moves
 * them to and from exchange tables. A write is one command document: the header group, then
 * objects, weekdays and periods as sub-groups through writeLimitParts, and, for a rule that
 * already exists, the deletes of deleteDropped. The filters that writeLimitParts fills tell
 * deleteDropped which rows to spare, so the two run in that order. The editor save and the import
 * share these helpers and BuildLimitLists, so both store the same texts and keys. The api object
 * carries the request, the query list and the current id.
 */
#include "grids/rules/LimitRules.h"

#include "controls/CheckComBo.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"
#include "engine/job/SchedulerQueries.h"
#include "engine/rules/RuleKinds.h"
#include "grids/rules/RuleRecordParts.h"
#include "shell/exchange/ImportExport.h"

#include <QHash>
#include <QSet>
#include <array>

namespace
{

// The literals hold Chinese text in UTF-8, so they are decoded as such; a Latin-1 conversion would
// garble names that are compared, such as 任意.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// A null or closed table counts as zero rows, so loops bounded by this skip it without a check of
// their own.
int rowsOf(const TQMemTable *t)
{
    return t && t->Active() ? t->RecordCount() : 0;
}

// " AND (<columns> NOT IN ('k1',...))" over the keys written in this part of
// the document; empty when none was (the delete then takes every row).
QString notInFilter(const QStringList &columns, const QStringList &keys)
{
    if (keys.isEmpty())
        return QString();
    QString concat;
    // The columns are joined into one expression, so a key has to list its values in the column
    // order: teacher 5 alone is '5,0,0' for teacher_id, course_id, class_hours_id.
    TRemoteApi::BuildKeyConcat(1, columns, concat);
    QStringList quoted;
    for (const QString &k : keys)
        quoted << QuotedStr(k);
    return S(" AND (") + concat + S(" NOT IN (") + quoted.join(QLatin1Char(',')) + S("))");
}

QString joinNames(const TQMemTable *t, const QString &sep, const QString &none)
{
    const int n = rowsOf(t);
    // An empty or closed table gives the none text rather than an empty join, which is how 任意 gets
    // into the weekday and period lists.
    if (n == 0)
        return none;
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << TextAt(*t, i, S("name"));
    return names.join(sep);
}

// Identifies one object of a rule by three columns, of which the unset ones stay 0. Condition
// finds the stored row and Key names it in the delete filter; both have to cover the same three
// columns, or a row just written could be deleted again as dropped.
struct TObjectKey {
    int Teacher = 0, Course = 0, ClassHours = 0;
    QString Condition() const
    {
        return S("teacher_id= %1 and course_id=%2 and class_hours_id=%3")
            .arg(Teacher)
            .arg(Course)
            .arg(ClassHours);
    }
    QString Key() const { return S("%1,%2,%3").arg(Teacher).arg(Course).arg(ClassHours); }
};

// One rule's objects, weekdays and periods as the document writes them.
struct TLimitParts {
    QList<TObjectKey> Objects;
    QList<int> Weekdays, Periods;
};

// The three sub-groups of a rule; answers the objects', weekdays' and
// periods' "not in" filters. prefixId > 0 scopes the keys to that rule;
// guard: text put before each key of the once-per-document marks.
void writeLimitParts(TRemoteApi &api, const TLimitParts &parts, int prefixId, const QString &guard,
                     const std::array<int, 3> &numbers, bool rowSequence, int rowNumber, QString filters[3])
{
    // With prefixId 7 a weekday condition becomes order_id=7 and weekly_id= 3 and
    // section_period_id=0, so it matches rows of rule 7 alone. A new rule in the editor has no id
    // yet and passes 0, which leaves the condition bare.
    const auto scoped = [&](const QString &c) {
        return prefixId > 0 ? S("order_id=%1 and %2").arg(prefixId).arg(c) : c;
    };
    QStringList keys;
    if (!parts.Objects.isEmpty()) {
        api.AddSubGroup(S("course.limit.object"), S("order_id"));
        for (const TObjectKey &o : parts.Objects) {
            const QString cond = scoped(o.Condition());
            // A repeated object is skipped and not added to keys again, which loses nothing
            // because its first occurrence is already there. This holds as long as marks made for
            // another rule can't match, which is what guard and the scoped id are for.
            if (!api.MarkKeyOnce(guard + cond, numbers[0]))
                continue;
            keys << o.Key();
            api.AddSubRecordCheck(cond, true);
            api.SetSubRecordInt(S("teacher_id"), o.Teacher);
            api.SetSubRecordInt(S("course_id"), o.Course);
            api.SetSubRecordInt(S("class_hours_id"), o.ClassHours);
            // The other object columns are written as 0, so that a row describes its object by the
            // three columns above and nothing else, also when a stored row is updated.
            for (const char *c : {"school_area_id", "grade_id", "class_id", "teacher_group_id", "place_id"})
                api.SetSubRecordInt(S(c), 0);
        }
    }
    filters[0] = notInFilter({S("teacher_id"), S("course_id"), S("class_hours_id")}, keys);

    // Weekdays and periods share course.limit.line, and the column that isn't 0 tells them apart.
    // Weekday 3 is weekly_id 3 with section_period_id 0, period 3 the reverse, so the same number
    // in both lists makes two different conditions. The first pass fills filters[1], the second
    // filters[2].
    for (int which = 0; which < 2; ++which) {
        const QList<int> &ids = which == 0 ? parts.Weekdays : parts.Periods;
        keys.clear();
        if (!ids.isEmpty()) {
            api.AddSubGroup(S("course.limit.line"), S("order_id"));
            for (int j = 0; j < ids.size(); ++j) {
                const int v = ids[j];
                const QString cond = scoped(which == 0 ? S("weekly_id= %1 and section_period_id=0").arg(v)
                                                       : S("weekly_id=0 and section_period_id=%1").arg(v));
                // numbers[0] belongs to the objects, so weekdays take numbers[1] and periods
                // numbers[2].
                if (!api.MarkKeyOnce(guard + cond, numbers[size_t(which) + 1]))
                    continue;
                keys << QString::number(v);
                api.AddSubRecordCheck(cond, true);
                api.SetSubRecordInt(S("section_period_id"), which == 0 ? 0 : v);
                api.SetSubRecordInt(S("weekly_id"), which == 0 ? v : 0);
                api.SetSubRecordInt(S("is_limit"), 1);
                // Either the position in the list or one fixed number for the whole rule. A
                // skipped repeat still uses up its position: ids 1, 1, 3 are stored with sequences
                // 1 and 3, which keeps the order in spite of the gap.
                api.SetSubRecordInt(S("sequence"), rowSequence ? rowNumber : j + 1);
            }
        }
        filters[which + 1] = notInFilter({which == 0 ? S("weekly_id") : S("section_period_id")}, keys);
    }
}

// The delete groups of a rule that is written again: what it no longer has.
void deleteDropped(TRemoteApi &api, int id, const QString filters[3])
{
    // Each delete is confined to one part of the rule, because a filter knows just the keys of its
    // own part. Rule 7 rewritten with weekdays 1 and 3 loses its line for weekday 5, while its
    // period lines fail weekly_id > 0 and are left for the last delete to judge.
    api.AddGroup(S("course.limit.object"));
    api.AddDelete(S(" order_id=%1 ").arg(id) + filters[0], true, S("id"));
    api.AddGroup(S("course.limit.line"));
    api.AddDelete(S(" order_id=%1 and section_period_id=0 and weekly_id > 0 ").arg(id) + filters[1], true,
                  S("id"));
    api.AddGroup(S("course.limit.line"));
    api.AddDelete(S(" order_id=%1 and weekly_id=0 and section_period_id > 0 ").arg(id) + filters[2], true,
                  S("id"));
}

QList<int> idsOf(const TQMemTable &t)
{
    // Rows have to carry the weekday or period id in column id, which is why LoadCourseLimit reads
    // its lines with that alias.
    QList<int> ids;
    for (int i = 0; i < rowsOf(&t); ++i)
        ids << IntAt(t, i, S("id"));
    return ids;
}

} // namespace

void GetLimitObjectField(int code, QString &field)
{
    switch (code) {
    case engine::RuleKind::TeacherLimit:
        field = S("teacher_id");
        break;
    case engine::RuleKind::CourseLimit:
        field = S("course_id");
        break;
    case engine::RuleKind::ClassHoursLimit:
        field = S("class_hours_id");
        break;
    // Callers pass an empty field and take one that is still empty as an unknown code, so nothing
    // may be written to it here.
    default:
        break;
    }
}

bool BuildLimitLists(const TQMemTable *objects, const TQMemTable *weekdays, const TQMemTable *periods,
                     QString &names, QString &weeklyList, QString &sectionList)
{
    // The import splits at these same separators, | for objects and the comma for weekdays and
    // periods, so exported texts can be read back. Objects get no text for none, because
    // SaveCourseLimit refuses such a rule through the return value.
    names = joinNames(objects, S(" | "), QString());
    weeklyList = joinNames(weekdays, S(","), S("任意"));
    sectionList = joinNames(periods, S(","), S("任意"));
    return rowsOf(objects) > 0;
}

bool SaveCourseLimit(TRemoteApi &api, TQMemTable &objects, TQMemTable &weekdays, TQMemTable &periods,
                     int limitType, int weeklyMaxCount, int sectionMaxCount, const QString &schedulePeriod,
                     bool active, int sequence)
{
    QString names, weeklyList, sectionList;
    // Checked before ResetRequest, so a refused save leaves the request in the api object as it
    // was.
    if (!BuildLimitLists(&objects, &weekdays, &periods, names, weeklyList, sectionList))
        return false;
    // A copy is inserted even if CurrentId still points at a rule; without the CopyMode test that
    // rule would be overwritten.
    const bool edit = api.EditMode && !api.CopyMode && api.CurrentId > 0;

    api.ResetRequest();
    api.DefaultModel = S("course.limit");
    api.AddGroup(S("course.limit"), S("one2many"));
    if (edit)
        api.AddUpdate(S("id=%1").arg(api.CurrentId), api.CurrentId);
    else
        api.AddInsert();
    api.SetDataInt(S("limit_type"), limitType);
    api.SetDataString(S("name"), names);
    api.SetDataString(S("section_list"), sectionList);
    api.SetDataString(S("weekly_list"), weeklyList);
    api.SetDataInt(S("weekly_max_count"), weeklyMaxCount);
    api.SetDataInt(S("section_max_count"), sectionMaxCount);
    api.SetDataInt(S("lastAMfirstPMConsecutive"), 0);
    api.SetDataInt(S("earlyFirstConsecutive"), 0);
    api.SetDataString(S("schedule_period"), schedulePeriod);
    api.SetDataInt(S("sequence"), sequence);
    api.SetDataInt(S("active"), active ? 1 : 0);

    TLimitParts parts;
    for (int i = 0; i < rowsOf(&objects); ++i)
        parts.Objects << TObjectKey{IntAt(objects, i, S("teacher_id")), IntAt(objects, i, S("course_id")),
                                    IntAt(objects, i, S("class_hours_id"))};
    parts.Weekdays = idsOf(weekdays);
    parts.Periods = idsOf(periods);
    QString filters[3];
    // One mark set serves all three parts, since their conditions name different columns or put
    // the 0 in a different place and can't be equal.
    writeLimitParts(api, parts, edit ? api.CurrentId : 0, QString(), {0, 0, 0}, false, 0, filters);
    // A new rule has no stored rows to drop, so its filters go unused.
    if (edit)
        deleteDropped(api, api.CurrentId, filters);
    QString msg;
    const qint64 id = api.Execute(msg, true, true);
    // A new rule's editor hands its id to the list.
    if (id > 0 && !edit)
        api.CurrentId = int(id);
    return id > 0;
}

bool LoadCourseLimit(TRemoteApi &api, TQMemTable &treeRows, TQMemTable &weekdays, TQMemTable &periods,
                     TQMemTable &nodeIds, int limitId, int limitType)
{
    // The tree is copied before any output table is changed, and the matching below runs on that
    // copy.
    TQMemTable tree;
    if (treeRows.Active())
        tree.Assign(treeRows);
    // Rebuilt first, so after a failed query or an unknown code nodeIds is open and empty rather
    // than holding the previous rule's nodes.
    nodeIds.Close();
    nodeIds.SetFieldDefs({{S("id"), ftInteger, 0, false}});
    nodeIds.Open();

    const QString head = S(" order_id = %1 and limit_type =%2  ").arg(limitId).arg(limitType);
    TQMemTable objects;
    // Three queries go out together. Each is a where text, a model and a field list in turn, and
    // the results land in the tables passed to Query in the same order.
    api.ClearQuery();
    api.AddQueryWhere(head);
    api.AddQueryModel(S("course.limit.object"));
    api.AddQueryFields(S("id,teacher_id,course_id,class_hours_id"));
    api.AddQueryWhere(head + S(" and section_period_id=0 and weekly_id > 0 order by sequence,id"));
    api.AddQueryModel(S("course.limit.line"));
    // The aliases give the rows the id and name columns that SaveCourseLimit and
    // CheckPickerItemsFromDataset work with.
    api.AddQueryFields(S("order_id,weekly_id,weekly_name,weekly_id as id,weekly_name as name"));
    api.AddQueryWhere(head + S(" and weekly_id=0 and section_period_id > 0 order by sequence,id"));
    api.AddQueryModel(S("course.limit.line"));
    api.AddQueryFields(S("order_id,section_period_id,section_period_name,section_period_id as "
                         "id,section_period_name as name"));
    QString msg;
    if (!api.Query({&objects, &weekdays, &periods}, msg))
        return false;

    QString field;
    GetLimitObjectField(limitType, field);
    // Without a tree column to match on there are no nodes to report, but the rule itself was
    // read, so this still counts as success.
    if (field.isEmpty() || tree.FieldIndex(field) < 0)
        return true;
    QHash<int, int> nodeOf; // object id -> first tree row's id
    // The first row with an object id wins, so one object gives at most one node: teacher 5 found
    // in the tree rows with ids 12 and 30 yields 12.
    for (int i = 0; i < tree.RecordCount(); ++i) {
        const int v = IntAt(tree, i, field);
        if (!nodeOf.contains(v))
            nodeOf.insert(v, IntAt(tree, i, S("id")));
    }
    for (int i = 0; i < objects.RecordCount(); ++i) {
        const auto it = nodeOf.constFind(IntAt(objects, i, field));
        // An object that the tree doesn't contain is passed over without an error.
        if (it != nodeOf.constEnd())
            nodeIds.AppendRecord({it.value()});
    }
    return true;
}

void CopyCheckedPickerItems(TQMemTable &dest, TQMemTable &source, const TCheckComBo &picker)
{
    dest.Close();
    dest.SetFieldDefs(source.FieldDefs());
    dest.Open();
    const int ticked = picker.CheckedCount() + (picker.IsChecked(0) ? 1 : 0);
    const int n = rowsOf(&source);
    // dest is left open with no rows here, which BuildLimitLists later writes as 任意.
    if (n == ticked)
        return;
    const int idField = dest.FieldIndex(S("id")), nameField = dest.FieldIndex(S("name"));
    // Item k stands for source row k - 1, because item 0 is the entry for all. The second bound
    // covers a picker with fewer items than the source has rows.
    for (int k = 1; k <= n && k < picker.Items().size(); ++k) {
        if (!picker.IsChecked(k))
            continue;
        dest.Append();
        if (idField >= 0)
            dest.SetCurrentValue(idField, source.RowValue(k - 1, source.FieldIndex(S("id"))));
        if (nameField >= 0)
            dest.SetCurrentValue(nameField, source.RowValue(k - 1, source.FieldIndex(S("name"))));
        dest.Post();
    }
}

void CheckPickerItemsFromDataset(TQMemTable &rows, TQMemTable &source, TCheckComBo &picker)
{
    // A closed table leaves the ticks as they are, whereas an open one without rows clears them
    // all.
    if (!rows.Active())
        return;
    picker.SetAllChecked(false);
    // Maps an id to its picker item, 1 for the first source row, so 0 is free to mean an id the
    // source doesn't have.
    QHash<int, int> position;
    for (int i = 0; i < rowsOf(&source); ++i)
        position.insert(IntAt(source, i, S("id")), i + 1);
    for (int i = 0; i < rows.RecordCount(); ++i) {
        const int at = position.value(IntAt(rows, i, S("id")), 0);
        if (at > 0)
            picker.SetChecked(at, true);
    }
}

// The list's ticked rows.
QList<int> tickedRows(const TQMemTable &rows)
{
    // Gathers 0-based row positions, not ids: the export needs positions to thin out its copy, and
    // the delete looks the ids up itself.
    QList<int> ticked;
    for (int i = 0; i < rowsOf(&rows); ++i)
        if (IntAt(rows, i, S("checked")) == 1)
            ticked << i;
    return ticked;
}

bool DeleteCourseLimits(TRemoteApi &api, TQMemTable &rows, bool all)
{
    // With all set, 1=1 stays in both conditions, so the deletes cover rules of every limit_type
    // and rows is never read.
    QString idWhere = S("1=1"), orderWhere = S("1=1");
    if (!all) {
        QStringList ids;
        for (int i : tickedRows(rows))
            ids << QString::number(IntAt(rows, i, S("id")));
        if (ids.isEmpty() && rowsOf(&rows) > 0 && rows.RecNo() > 0)
            ids << QString::number(rows.FieldByName(S("id"))->AsInteger());
        if (ids.isEmpty())
            return false;
        // With rules 4 and 9 the header filter is id IN (4,9), and the filter for their objects
        // and lines is order_id IN (4,9).
        idWhere = S("id IN (%1)").arg(ids.join(QLatin1Char(',')));
        orderWhere = S("order_id IN (%1)").arg(ids.join(QLatin1Char(',')));
    }
    api.ResetRequest();
    // Objects and lines before the rules that own them.
    for (const char *model : {"course.limit.object", "course.limit.line"}) {
        api.AddGroup(S(model));
        api.AddDelete(orderWhere, true, S("id"));
    }
    api.AddGroup(S("course.limit"));
    api.AddDelete(idWhere, true, S("id"));
    QString msg;
    return api.Execute(msg, true, true) > 0;
}

// Export and import take their columns from this one place, so the field names agree in both
// directions, and WriteCourseLimitRows reads the import table by exactly these names. The import
// adds an unassigned choice without a field name and has wider text columns: 512 against 128 for
// the objects and 32 for the two lists.
std::unique_ptr<TImportExport> MakeLimitExchange(const QString &title, int code, bool exportMode)
{
    auto d = std::make_unique<TImportExport>(exportMode);
    d->Title = S("%1工作日节次限制").arg(title);
    d->FilePrefix = S("%1工作日节次限制-").arg(title);
    d->FormatType = S("asselcourselimit%1").arg(code);
    const QString text = S("ftWideString"), number = S("ftInteger");
    if (!exportMode)
        d->AddField(S("不指定"), QString(), text, 32, false, false, false, false, false, 0);
    const int wide = exportMode ? 32 : 512;
    d->AddField(S("限制%1列表").arg(title), S("name"), text, exportMode ? 128 : 512, true, false, false,
                false, false, 0);
    d->AddField(S("限制工作日"), S("weekly_list"), text, wide, true, false, false, false, false, 0);
    d->AddField(S("工作日最多节数"), S("weekly_max_count"), number, 0, true, false, false, false, false, 0);
    d->AddField(S("限制节次"), S("section_list"), text, wide, true, false, false, false, false, 0);
    d->AddField(S("节次最多节数"), S("section_max_count"), number, 0, true, false, false, false, false, 0);
    d->AddField(S("正课排课时段"), S("schedule_period"), text, 32, true, true, true, false, false, 0);
    return d;
}

void ExportCourseLimits(TRemoteApi &, TQMemTable &rows, const QString &title, int code)
{
    auto d = MakeLimitExchange(title, code, true);
    if (!d->BuildImportTable()) {
        ShowMessageBox(S("生成导入头出错，请检查"));
        return;
    }
    if (rows.Active()) {
        TRemoteApi::CopyDataset(d->DataTable.get(), &rows, false);
        // With rules ticked, only those go out.
        const QList<int> ticked = tickedRows(rows);
        TQMemTable &out = *d->DataTable;
        // Runs from the last row up, because a delete shifts the rows behind it while the ticked
        // positions refer to the full list. With 4 rows and position 1 ticked, positions 3, 2 and
        // 0 go in that order. Without ticks the loop ends at once and the list goes out whole.
        for (int i = out.RecordCount() - 1; i >= 0 && !ticked.isEmpty(); --i)
            if (!ticked.contains(i)) {
                out.SetRecNo(i + 1);
                out.Delete();
            }
        if (!out.IsEmpty())
            out.First();
    }
    if (d->DataTable->Active() && !d->DataTable->IsEmpty())
        d->ShowExportDialog();
    else
        ShowMessageBox(S("选择先导出数据"));
}

// Turns each usable import row into one rule and collects them in a single document that is
// executed after the loop. A row goes through name look-up, the checks on day part and caps, the
// repeat test and the id reservation before its first group is added, so a row that is left out
// leaves nothing in the document.
TRuleImportReport WriteCourseLimitRows(TRemoteApi &api, TQMemTable &rows, int code)
{
    TRuleImportReport report;
    QString objectField;
    GetLimitObjectField(code, objectField);
    const QString kindWord = code == engine::RuleKind::TeacherLimit  ? S("教师")
                             : code == engine::RuleKind::CourseLimit ? S("课程")
                                                                     : S("班级课程");

    // Look-ups by exact name, and the rules of the kind already stored.
    TQMemTable periods, weekdays, objects, stored;
    if (!OpenPeriodsAndWeekdays(api, periods, weekdays))
        return report;
    bool ok = true;
    if (code == engine::RuleKind::TeacherLimit)
        ok = OpenTeachers(api, objects);
    else if (code == engine::RuleKind::ClassHoursLimit)
        ok = OpenClassHoursSummary(api, objects, QString());
    // The stored ids tell an update from an insert later on, since a reserved id may belong to a
    // rule that is already there.
    api.ClearQuery();
    api.AddQueryWhere(S("limit_type = %1").arg(code));
    api.AddQueryModel(S("course.limit"));
    api.AddQueryFields(S("id"));
    QString msg;
    if (!ok || !api.Query({&stored}, msg))
        return report;
    const QHash<QString, int> objectIds = RuleIdsByName(objects), weekdayIds = RuleIdsByName(weekdays),
                              periodIds = RuleIdsByName(periods);
    const QSet<int> storedIds = [&] {
        QSet<int> s;
        for (int id : idsOf(stored))
            s.insert(id);
        return s;
    }();

    api.ResetRequest();
    api.DefaultModel = S("course.limit");
    for (int i = 0; i < rowsOf(&rows); ++i) {
        const int rowNo = i + 1;
        // The text goes in last, so a placeholder such as %1 inside an imported name isn't
        // replaced by the row number.
        const auto note = [&](const QString &text) { report.Notes << S("第%1行：%2").arg(rowNo).arg(text); };

        // Objects, weekdays and periods found by name, each once.
        TQMemTable found[3];
        for (TQMemTable &t : found) {
            t.SetFieldDefs({{S("id"), ftInteger, 0, false}, {S("name"), ftWideString, 512, false}});
            t.Open();
        }
        TLimitParts parts;
        QStringList missing;
        QSet<int> seen;
        // Unknown names are gathered rather than ending the row: for A|B|C with B unknown, the
        // rule is written for A and C, and B is noted.
        for (const QString &n : SplitNameList(TextAt(rows, i, S("name")), QLatin1Char('|'))) {
            const auto it = objectIds.constFind(n);
            if (it == objectIds.constEnd() || objectField.isEmpty()) {
                missing << n;
                continue;
            }
            if (seen.contains(it.value()))
                continue;
            seen.insert(it.value());
            found[0].AppendRecord({it.value(), n});
            TObjectKey key;
            (objectField == QLatin1String("teacher_id")  ? key.Teacher
             : objectField == QLatin1String("course_id") ? key.Course
                                                         : key.ClassHours) = it.value();
            parts.Objects << key;
        }
        if (parts.Objects.isEmpty()) {
            note(missing.isEmpty() ? S("没有%1，未导入").arg(kindWord)
                                   : S("找不到%1【%2】，未导入").arg(kindWord, missing.join(S("】【"))));
            continue;
        }
        QString dayPart;
        const QString dayText = TextAt(rows, i, S("schedule_period")).trimmed();
        // The parsed dayPart, not the cell's text, is what gets compared and stored; the cell's
        // text is kept for the note.
        if (!ParseDayPart(dayText, dayPart)) {
            note(S("正课排课时段【%1】无法识别，未导入").arg(dayText));
            continue;
        }
        // The editors offer 0 to 6 lessons; the scheduler reads no more.
        const int weeklyMax = IntAt(rows, i, S("weekly_max_count"));
        const int sectionMax = IntAt(rows, i, S("section_max_count"));
        if (weeklyMax < 0 || weeklyMax > 6 || sectionMax < 0 || sectionMax > 6) {
            note(S("最多节数须在0到6之间，未导入"));
            continue;
        }
        for (int which = 0; which < 2; ++which) {
            const QHash<QString, int> &ids = which == 0 ? weekdayIds : periodIds;
            QList<int> &chosen = which == 0 ? parts.Weekdays : parts.Periods;
            const QString cell = TextAt(rows, i, which == 0 ? S("weekly_list") : S("section_list"));
            for (const QString &n : SplitNameList(cell, QLatin1Char(','))) {
                const auto it = ids.constFind(n);
                if (it == ids.constEnd()) {
                    // "任意" is how a rule without any is written.
                    if (n != S("任意"))
                        missing << n;
                    continue;
                }
                if (chosen.contains(it.value()))
                    continue;
                chosen << it.value();
                found[which + 1].AppendRecord({it.value(), n});
            }
        }
        QString names, weeklyList, sectionList;
        // Built from the names that were found, not from the cells, so the stored texts list just
        // those objects, weekdays and periods that get rows.
        BuildLimitLists(&found[0], &found[1], &found[2], names, weeklyList, sectionList);

        // Two rows are the same rule when kind, names, both lists and day part agree; the caps
        // aren't part of it. A second row that differs only in its caps is therefore noted as a
        // repeat, while importing a stored rule with new caps updates them.
        const QString duplicate = S("limit_type = %1 ").arg(code) + S(" and name = ") + QuotedStr(names) +
                                  S(" and weekly_list = ") + QuotedStr(weeklyList) +
                                  S(" and section_list = ") + QuotedStr(sectionList) +
                                  S(" and schedule_period = ") + QuotedStr(dayPart);
        if (!api.MarkKeyOnce(duplicate, 0)) {
            note(S("重复"));
            continue;
        }
        const int id = api.ReserveID(S("course.limit"), duplicate);
        if (id <= 0) {
            report.Notes.clear();
            return report;
        }
        if (!missing.isEmpty())
            note(S("找不到【%1】，已略过").arg(missing.join(S("】【"))));

        api.AddGroup(S("course.limit"), S("one2many"));
        // A stored rule with the same names and lists is written again.
        const bool existing = storedIds.contains(id);
        if (existing)
            api.AddUpdate(S("id=%1").arg(id), id);
        else
            api.AddInsert(id);
        api.SetDataString(S("name"), names);
        api.SetDataInt(S("limit_type"), code);
        api.SetDataString(S("weekly_list"), weeklyList);
        api.SetDataString(S("section_list"), sectionList);
        api.SetDataInt(S("weekly_max_count"), weeklyMax);
        api.SetDataInt(S("section_max_count"), sectionMax);
        api.SetDataString(S("schedule_period"), dayPart);
        // Sequence and active are fixed for an update too, so importing a stored rule again
        // switches it on and resets its place in the order.
        api.SetDataInt(S("sequence"), 0);
        api.SetDataInt(S("active"), 1);

        // Mark set 0 also holds the duplicate conditions, but the marks made below begin with the
        // row index and those begin with limit_type, so they can't meet. All lines of one rule
        // take the row number as their sequence, and LoadCourseLimit then falls back to sorting
        // them by id.
        QString filters[3];
        // Keys scoped to the rule written, not to whatever record the
        // caller's data object points at.
        writeLimitParts(api, parts, id, QString::number(i), {0, 2, 3}, true, rowNo, filters);
        if (existing)
            deleteDropped(api, id, filters);
        ++report.Written;
    }
    ExecuteRuleImport(api, report);
    return report;
}

bool ImportCourseLimits(TRemoteApi &api, const QString &title, int code)
{
    auto d = MakeLimitExchange(title, code, false);
    // A cancelled dialog, or one that ends without an open table, writes nothing and shows no
    // report.
    if (!d->ShowImportDialog() || !d->DataTable || !d->DataTable->Active())
        return false;
    const TRuleImportReport report = WriteCourseLimitRows(api, *d->DataTable, code);
    return TellRuleImport(report);
}
