/*
 * Moves weekday exclusion rules between the server and a workbook table. Both directions take
 * their columns from MakeWeeklyMutexExchange, so an exported cell lands in the field the import
 * reads. Export fetches the stored texts and rebuilds two-group cells whose member names hold a
 * separator. Import turns names into ids, validates each row and collects the resulting rules in
 * the caller's TRemoteApi, which ExecuteRuleImport gets once after the last row. A query or id
 * reservation that fails ends the work before that point.
 */
#include "grids/rules/WeekdayMutexWorkbook.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"
#include "grids/rules/MutexKindColumns.h"
#include "grids/rules/MutexRules.h"
#include "grids/rules/RuleRecordParts.h"
#include "shell/exchange/ImportExport.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <array>

using MutexParts::rowsOf;

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// An empty result marks a type that is no weekday kind; WriteWeeklyMutexRows returns on it before
// it queries anything.
QString kindModel(int mutexType)
{
    switch (mutexType) {
    case MutexKind::TeacherWeekday:
        return S("course.teacher");
    case MutexKind::CourseWeekday:
        return S("course.course");
    case MutexKind::PlaceWeekday:
        return S("course.place");
    default:
        return QString();
    }
}

// The reasons of ValidateMutexGroups without their bullets, on one line.
QString plainReasons(const QString &bullets)
{
    // Strips everything before the first letter, digit or "【", so "- 【A】x" becomes "【A】x"; the
    // bracket is kept because it opens a quoted name.
    static const QRegularExpression lead(S("^[^\\p{L}\\p{N}【]+"));
    QStringList out;
    for (QString line : bullets.split(QLatin1Char('\n'))) {
        line = line.remove(lead).trimmed();
        if (!line.isEmpty())
            out << line;
    }
    return out.join(S("；"));
}

// The member names of two-group rules by rule id: group 1 and group 2, each
// in stored order and every object once.
using TGroupNames = std::array<QStringList, 2>;

// One query for the members of all the given rules; false when it fails
// (the error is shown).
bool loadGroupNames(TRemoteApi &api, int mutexType, const QList<int> &ruleIds, QHash<int, TGroupNames> &names)
{
    QString field;
    GetMutexObjectField(mutexType, field);
    // Nothing to load counts as success, and returning here also avoids an empty "in ()" list in
    // the condition.
    if (field.isEmpty() || ruleIds.isEmpty())
        return true;
    const QString nameField = MutexObjectNameField(field);
    QStringList ids;
    for (int id : ruleIds)
        ids << QString::number(id);
    TQMemTable members;
    api.ClearQuery();
    // The sort order travels inside the where text. The loop below appends names in row order, so
    // sorting by id is what puts each group's names in stored order.
    api.AddQueryWhere(S("order_id in (%1) and mutex_type =%2 and group_index in (1,2) "
                        "order by order_id,group_index,id")
                          .arg(ids.join(QLatin1Char(',')))
                          .arg(mutexType));
    api.AddQueryModel(S("course.mutex.object"));
    api.AddQueryFields(S("id,order_id,group_index,%1,%2").arg(field, nameField));
    QString msg;
    if (!api.Query({&members}, msg))
        return false;
    const int fRule = members.FieldIndex(S("order_id")), fGroup = members.FieldIndex(S("group_index"));
    const int fObject = members.FieldIndex(field), fName = members.FieldIndex(nameField);
    // Objects already taken, by rule and group. Comparing ids rather than names keeps two
    // different objects that share a name.
    QHash<int, std::array<QSet<int>, 2>> taken;
    for (int i = 0; i < rowsOf(members); ++i) {
        const int rule = IntAt(members, i, fRule), g = IntAt(members, i, fGroup) - 1;
        const int object = IntAt(members, i, fObject);
        // The range test has to come first: a group_index of 0 would make g -1 and index outside
        // the two-element array.
        if (g < 0 || g > 1 || taken[rule][g].contains(object))
            continue;
        taken[rule][g].insert(object);
        names[rule][g] << TextAt(members, i, fName);
    }
    return true;
}

// A two-group rule's object cell written again from its members when a
// name holds the separator "," or the escape "\", so that the import cuts
// the names where they end; cell is kept otherwise.
void escapeGroupCell(const QString &kindWord, const TGroupNames &names, QString &cell)
{
    bool escapes = false;
    for (const QStringList &group : names)
        for (const QString &name : group)
            escapes = escapes || name.contains(QLatin1Char(',')) || name.contains(QLatin1Char('\\'));
    // Names "A,B" and "C" against "D" give "...组1:<A\,B,C>|...组2:<D>". The three texts go through
    // one arg call, so a "%2" inside a name is not replaced in turn. With either group empty the
    // stored cell stays.
    if (escapes && !names[0].isEmpty() && !names[1].isEmpty())
        cell = S("%1组1:<%2>|%1组2:<%3>").arg(kindWord, JoinGroupNames(names[0]), JoinGroupNames(names[1]));
}

} // namespace

std::unique_ptr<TImportExport> MakeWeeklyMutexExchange(int mutexType, bool exportMode)
{
    QString kindWord;
    GetMutexObjectKindName(mutexType, kindWord);
    auto d = std::make_unique<TImportExport>(exportMode);
    d->Title = S("%1工作日互斥").arg(kindWord);
    d->FilePrefix = S("%1工作日互斥-").arg(kindWord);
    // The type number ends the key in both directions: 2302 gives
    // "asselcourseteacherweeklymutex2302" for export and "asselcourseweeklymutex2302" for import.
    d->FormatType =
        (exportMode ? S("asselcourseteacherweeklymutex%1") : S("asselcourseweeklymutex%1")).arg(mutexType);
    const QString text = S("ftWideString");
    if (!exportMode)
        d->AddField(S("不指定"), QString(), text, 32, false, false, false, false, false, 0);
    // The keys name, weekly_list and is_class are the ones WriteWeeklyMutexRows reads, and their
    // order is the order of the values ExportWeeklyMutexRules appends. Change them together.
    d->AddField(S("互斥%1列表").arg(kindWord), S("name"), text, exportMode ? 128 : 512, true, false, false,
                false, false, 0);
    d->AddField(S("互斥工作日"), S("weekly_list"), text, exportMode ? 32 : 512, true, false, false, false,
                false, 0);
    d->AddField(S("是否班内"), S("is_class"), exportMode ? S("ftBoolean") : text, 32, true, false, false,
                false, false, 0);
    return d;
}

// The kind word passed in is ignored; it is looked up again from mutexType.
void ExportWeeklyMutexRules(TRemoteApi &api, TQMemTable &list, const QString &, int mutexType)
{
    auto d = MakeWeeklyMutexExchange(mutexType, true);
    if (!d->BuildImportTable()) {
        ShowMessageBox(S("生成导入头出错，请检查"));
        return;
    }
    QStringList ids;
    for (int i = 0; i < rowsOf(list); ++i)
        ids << QString::number(IntAt(list, i, S("id")));
    if (!ids.isEmpty()) {
        // The stored texts: the full object list, not the shortened name,
        // so that the workbook imports back to the same objects.
        TQMemTable stored;
        api.ClearQuery();
        api.AddQueryWhere(S("mutex_type = %1 and id IN (%2)").arg(mutexType).arg(ids.join(QLatin1Char(','))));
        api.AddQueryModel(S("course.mutex"));
        api.AddQueryFields(S("id,name,mutex_object_list,weekly_list,is_class,is_group"));
        QString msg;
        if (!api.Query({&stored}, msg))
            return;
        // Maps a rule id to its row in the answer, so the output can follow the order of the list
        // whatever order the query returns.
        QHash<int, int> rowOf;
        QList<int> groupRules;
        for (int i = 0; i < rowsOf(stored); ++i) {
            rowOf.insert(IntAt(stored, i, S("id")), i);
            if (IntAt(stored, i, S("is_group")) == 1)
                groupRules << IntAt(stored, i, S("id"));
        }
        // Without the members a name holding "," would not import back whole.
        QHash<int, TGroupNames> groupNames;
        if (!loadGroupNames(api, mutexType, groupRules, groupNames))
            return;
        QString kindWord;
        GetMutexObjectKindName(mutexType, kindWord);
        TQMemTable &out = *d->DataTable;
        for (const QString &id : ids) {
            const auto it = rowOf.constFind(id.toInt());
            if (it == rowOf.constEnd())
                continue;
            const int r = it.value();
            QString objects = TextAt(stored, r, S("mutex_object_list"));
            // A rule without a stored object list falls back to its name, so the cell is not left
            // blank.
            if (objects.trimmed().isEmpty())
                objects = TextAt(stored, r, S("name"));
            // A rule without loaded members yields two empty groups here, and escapeGroupCell then
            // leaves the cell alone.
            if (IntAt(stored, r, S("is_group")) == 1)
                escapeGroupCell(kindWord, groupNames.value(id.toInt()), objects);
            out.AppendRecord({objects, TextAt(stored, r, S("weekly_list")),
                              IntAt(stored, r, S("is_class")) ? 1 : 0}); // written as "是"/"否"
        }
        out.First();
    }
    // An empty list arrives here without any query and gets the message, as does a list whose
    // rules are no longer stored.
    if (d->DataTable->Active() && !d->DataTable->IsEmpty())
        d->ShowExportDialog();
    else
        ShowMessageBox(S("选择先导出数据"));
}

TRuleImportReport WriteWeeklyMutexRows(TRemoteApi &api, TQMemTable &rows, int mutexType)
{
    TRuleImportReport report;
    QString kindWord, objectField;
    GetMutexObjectKindName(mutexType, kindWord);
    GetMutexObjectField(mutexType, objectField);
    const QString model = kindModel(mutexType);
    if (objectField.isEmpty() || model.isEmpty())
        return report;
    const QString nameField = MutexObjectNameField(objectField);

    // The active weekdays, the kind's objects and the rules stored already.
    TQMemTable weekdays, objects, stored;
    QString where, fields, msg;
    BuildWeekdayFilter(where, fields);
    api.ClearQuery();
    api.AddQueryWhere(where);
    api.AddQueryModel(S("school.section.weekly"));
    api.AddQueryFields(fields);
    api.AddQueryWhere(S("1=1"));
    api.AddQueryModel(model);
    api.AddQueryFields(S("id,name"));
    api.AddQueryWhere(S("mutex_type = %1").arg(mutexType));
    api.AddQueryModel(S("course.mutex"));
    api.AddQueryFields(S("id"));
    // The result tables stand in the order in which the three queries were added; reordering one
    // side alone would mix up weekdays, objects and rules. A failure returns with Ok still false.
    if (!api.Query({&weekdays, &objects, &stored}, msg))
        return report;
    const QHash<QString, int> weekdayIds = RuleIdsByName(weekdays), objectIds = RuleIdsByName(objects);
    QSet<int> storedIds;
    for (int i = 0; i < rowsOf(stored); ++i)
        storedIds.insert(IntAt(stored, i, S("id")));

    // Reset once, before the loop: the rules of all rows gather in this one request, and a reset
    // inside the loop would drop the earlier ones.
    api.ResetRequest();
    api.DefaultModel = S("course.mutex");
    TQMemTable group[2], days;
    // n counts table rows from 1 and serves both the notes and the sequence field, so when row 2
    // is left out the rules around it keep 1 and 3.
    for (int n = 1; n <= rowsOf(rows); ++n) {
        const int i = n - 1;
        const auto note = [&](const QString &text) { report.Notes << S("第%1行：%2").arg(n).arg(text); };

        // The three tables outlive the row, so they are set up anew each time; leftovers would
        // enter the validation and texts of the next rule.
        PrepareMutexObjectDataset(mutexType, group[0], group[1]);
        for (TQMemTable &g : group)
            g.Open();
        days.Close();
        days.SetFieldDefs({{S("id"), ftInteger, 0, false}, {S("name"), ftWideString, 32, false}});
        days.Open();

        QStringList missing;
        QList<int> dayIds;
        for (const QString &d :
             SplitNameList(TextAt(rows, i, S("weekly_list")).trimmed(), QLatin1Char(','))) {
            const auto it = weekdayIds.constFind(d);
            // An unknown weekday is only noted. With a stored day A, "A,A,X" gives one day row and
            // X among the missing names.
            if (it == weekdayIds.constEnd()) {
                missing << d;
            } else if (!dayIds.contains(it.value())) {
                dayIds << it.value();
                days.AppendRecord({it.value(), d});
            }
        }
        const TMutexObjectText parsed = ParseMutexObjectText(TextAt(rows, i, S("name")), kindWord);
        QList<int> objectIdsOf[2];
        for (int g = 0; g < 2; ++g) {
            for (const QString &name : g == 0 ? parsed.Group1 : parsed.Group2) {
                const auto it = objectIds.constFind(name);
                if (it == objectIds.constEnd()) {
                    missing << name;
                    continue;
                }
                // Repeats are dropped within one group only; an object named in both groups stays
                // in both and is passed on to ValidateMutexGroups that way.
                if (objectIdsOf[g].contains(it.value()))
                    continue;
                // The id list feeds the member records further down, while the table feeds the
                // validation and the text building; both must receive the same objects.
                objectIdsOf[g] << it.value();
                TQMemTable &t = group[g];
                t.Append();
                t.FieldByName(objectField)->SetAsInteger(it.value());
                t.FieldByName(nameField)->SetAsString(name);
                t.Post();
            }
        }
        const QString notFound =
            missing.isEmpty() ? QString() : S("找不到【%1】").arg(missing.join(S("】【")));
        QString reasons;
        // True means the groups were refused, with the causes in reasons. Names that were not
        // found go in front, since dropping them may be why a group came out too small.
        if (ValidateMutexGroups(mutexType, group[0], group[1], parsed.TwoGroups, reasons)) {
            note((notFound.isEmpty() ? QString() : notFound + S("；")) + plainReasons(reasons) +
                 S("，未导入"));
            continue;
        }
        QString name, objectList, weeklyList;
        if (!BuildWeeklyMutexTexts(mutexType, group[0], group[1], days, parsed.TwoGroups, name, objectList,
                                   weeklyList)) {
            note((notFound.isEmpty() ? QString() : notFound + S("；")) + S("没有互斥工作日，未导入"));
            continue;
        }
        // Uses the text built from the resolved objects, not the cell. A row that repeats a name
        // or holds an unknown one thus gets the same key as the row without it, and the later row
        // is noted as a duplicate.
        const QString duplicate =
            S("mutex_type=%1 and trim(mutex_object_list)=").arg(mutexType) + QuotedStr(objectList.trimmed());
        if (!api.MarkKeyOnce(duplicate)) {
            note(S("重复"));
            continue;
        }
        // The same condition lets the reservation come back with the id of a stored rule, which
        // the storedIds test below turns into an update instead of an insert.
        const int id = api.ReserveID(S("course.mutex"), duplicate);
        // Without an id the whole import stops: the rules gathered so far never reach
        // ExecuteRuleImport.
        if (id <= 0) {
            report.Notes.clear();
            return report;
        }
        // Noted only now, so that a refused or duplicate row gets a single note; the rule itself
        // is still written with the names that were found.
        if (!notFound.isEmpty())
            note(notFound + S("，已略过"));

        const bool existing = storedIds.contains(id);
        api.AddGroup(S("course.mutex"), S("one2many"));
        if (existing)
            api.AddUpdate(S("id=%1").arg(id), id);
        else
            api.AddInsert(id);
        api.SetDataString(S("name"), name);
        api.SetDataString(S("weekly_list"), weeklyList);
        api.SetDataString(S("mutex_object_list"), objectList);
        api.SetDataInt(S("mutex_type"), mutexType);
        api.SetDataInt(S("sequence"), n);
        api.SetDataInt(S("is_global"), 0);
        api.SetDataInt(S("is_group"), parsed.TwoGroups ? 1 : 0);
        api.SetDataInt(S("is_class"), ParseIsClassText(TextAt(rows, i, S("is_class"))) ? 1 : 0);
        api.SetDataInt(S("active"), 1);

        // Keys scoped to the rule written.
        const QString scope = S("order_id=%1 and ").arg(id);
        // Slots 0 and 1 belong to the object groups and slot 2 to the weekdays; slot 1 is filled
        // only for a two-group rule.
        QString filters[3];
        const int groups = parsed.TwoGroups ? 2 : 1;
        for (int g = 0; g < groups; ++g) {
            // The only group of a one-group rule is stored under index 0, the groups of a
            // two-group rule under 1 and 2.
            const int index = parsed.TwoGroups ? g + 1 : 0;
            QStringList keys;
            api.AddSubGroup(S("course.mutex.object"), S("order_id"));
            for (int v : objectIdsOf[g]) {
                // For rule 57, index 0 and object 12 this reads "order_id=57 and group_index= 0
                // and", then the object field and "=12".
                const QString key = scope + S("group_index= %1 and %2=%3").arg(index).arg(objectField).arg(v);
                if (!api.MarkKeyOnce(key + QString::number(n), g + 1))
                    continue;
                keys << QString::number(v);
                api.AddSubRecordCheck(key, true);
                api.SetSubRecordInt(S("group_index"), index);
                api.SetSubRecordInt(objectField, v);
            }
            filters[g] = RuleNotInFilter(objectField, keys);
        }
        QStringList keys;
        api.AddSubGroup(S("course.mutex.line"), S("order_id"));
        for (int j = 0; j < dayIds.size(); ++j) {
            const QString key =
                scope + S("group_index= 0 and section_period_id=0 and weekly_id=%1").arg(dayIds[j]);
            if (!api.MarkKeyOnce(key + QString::number(n), 3))
                continue;
            keys << QString::number(dayIds[j]);
            api.AddSubRecordCheck(key, true);
            api.SetSubRecordInt(S("group_index"), 0);
            api.SetSubRecordInt(S("section_period_id"), 0);
            api.SetSubRecordInt(S("weekly_id"), dayIds[j]);
            api.SetSubRecordInt(S("is_mutex"), 1);
            // Keeps the order in which the row names its weekdays.
            api.SetSubRecordInt(S("sequence"), j + 1);
        }
        filters[2] = RuleNotInFilter(S("weekly_id"), keys);

        // A stored rule loses the objects and weekdays the row no longer has.
        if (existing) {
            // Deletes the members that filters does not spare: if the row keeps objects 12 and 15,
            // other objects of this rule and group index go. The rule id in each condition
            // confines the deletion to this rule. A new rule has no members to lose.
            api.AddGroup(S("course.mutex.object"));
            api.AddDelete(S(" order_id=%1 ").arg(id) +
                              (parsed.TwoGroups ? S(" and group_index = 1 ") : S(" and group_index = 0 ")) +
                              filters[0],
                          true, S("id"));
            if (parsed.TwoGroups) {
                api.AddGroup(S("course.mutex.object"));
                api.AddDelete(S(" order_id=%1 and group_index= 2 ").arg(id) + filters[1], true, S("id"));
            }
            api.AddGroup(S("course.mutex.line"));
            api.AddDelete(S(" order_id=%1 and group_index= 0 and section_period_id=0 ").arg(id) + filters[2],
                          true, S("id"));
        }
        // Counts rules put into the request; nothing has been sent at this point.
        ++report.Written;
    }
    ExecuteRuleImport(api, report);
    return report;
}

bool ImportWeeklyMutexRules(TRemoteApi &api, int mutexType)
{
    auto d = MakeWeeklyMutexExchange(mutexType, false);
    // A cancelled dialog ends here without a request. The null test must precede the call on
    // DataTable.
    if (!d->ShowImportDialog() || !d->DataTable || !d->DataTable->Active())
        return false;
    const TRuleImportReport report = WriteWeeklyMutexRows(api, *d->DataTable, mutexType);
    return TellRuleImport(report);
}
