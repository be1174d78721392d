/*
 * Reads and writes mutex rules: a header in course.mutex, objects in course.mutex.object under
 * group_index 0 (ungrouped) or 1 and 2, and chosen weekdays in course.mutex.line. A save checks
 * its input and builds the texts first, then starts the document with addHeader, adds the objects
 * as upserts and, for an existing rule, deletes what wasn't written again. Whether it edits is
 * decided once in addHeader and handed on, since keys and deletes depend on it. Loading goes the
 * other way: the objects arrive in one table and splitGroups spreads them over the group lists.
 */
#include "grids/rules/MutexRules.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"
#include "grids/rules/MutexKindColumns.h"
#include "grids/rules/RuleRecordParts.h"

#include <QStringList>

using namespace MutexParts;

namespace
{

const QString kRuleModel = QStringLiteral("course.mutex");
const QString kObjectModel = QStringLiteral("course.mutex.object");
const QString kLineModel = QStringLiteral("course.mutex.line");

void emptyTable(TQMemTable &t)
{
    // A closed table is left as it is, since it has no rows to clear.
    if (t.Active())
        t.EmptyDataSet();
}

// The header group: an update of the current id in edit mode, else an insert.
bool addHeader(TRemoteApi &api)
{
    // Starts a fresh document, so this has to be the first writing step of a save; groups added
    // before it would be lost.
    api.ResetRequest();
    api.DefaultModel = kRuleModel;
    api.AddGroup(kRuleModel, S("one2many"));
    // The id is tested as well, because edit mode without a current rule would otherwise produce
    // an update of id=0.
    const bool edit = api.EditMode && api.CurrentId > 0;
    if (edit)
        api.AddUpdate(S("id=%1").arg(api.CurrentId), api.CurrentId);
    else
        api.AddInsert();
    return edit;
}

// The header with the fields a slot or section rule keeps; answers whether
// it edits the current rule.
bool addRuleHeader(TRemoteApi &api, const QString &name, const QString &objectList, int mutexType,
                   int sequence, bool isGlobal, bool isGroup, bool active)
{
    // Weekly rules don't come through here: they also set is_class and the weekday list, and call
    // addHeader themselves.
    const bool edit = addHeader(api);
    api.SetDataString(S("name"), name);
    api.SetDataString(S("mutex_object_list"), objectList);
    api.SetDataInt(S("mutex_type"), mutexType);
    api.SetDataInt(S("sequence"), sequence);
    api.SetDataInt(S("is_global"), isGlobal ? 1 : 0);
    api.SetDataInt(S("is_group"), isGroup ? 1 : 0);
    api.SetDataInt(S("active"), active ? 1 : 0);
    return edit;
}

// One group's objects as upserts under the header; answers the "not in"
// filter of the objects written.
QString addObjectGroup(TRemoteApi &api, bool edit, const TKindColumns &k, const TQMemTable &objects,
                       int groupIndex)
{
    QStringList kept;
    // Without objects no sub-group is opened, and the empty filter makes the caller's delete take
    // every row of this group.
    if (rowsOf(objects) == 0)
        return QString();
    api.AddSubGroup(kObjectModel, S("order_id"));
    for (int i = 0; i < rowsOf(objects); ++i) {
        const int v = IntAt(objects, i, k.objectField);
        // group_index is part of the key, so an object placed in both groups gets a row in each.
        // In rule 7, teacher 5 of group 1 has the key order_id=7 and group_index= 1 and
        // teacher_id=5; a new rule has no id yet and goes without the first part.
        QString key = S("group_index= %1 and %2=%3").arg(groupIndex).arg(k.objectField).arg(v);
        if (edit)
            key = S("order_id=%1 and %2").arg(api.CurrentId).arg(key);
        // An object listed twice is written once.
        if (!api.MarkKeyOnce(key))
            continue;
        kept << QString::number(v);
        api.AddSubRecordCheck(key, true);
        api.SetSubRecordInt(S("group_index"), groupIndex);
        api.SetSubRecordInt(k.objectField, v);
    }
    return RuleNotInFilter(k.objectField, kept);
}

void addDelete(TRemoteApi &api, const QString &model, const QString &where)
{
    api.AddGroup(model);
    api.AddDelete(where, true, S("id"));
}

// The object deletes of an edited rule: objects dropped from each group and
// every row of the other group layout.
void addObjectDeletes(TRemoteApi &api, bool isGroup, const QString &filter1, const QString &filter2)
{
    const int id = api.CurrentId;
    // Rule 7 saved ungrouped keeps the rows just written to group 0 and loses all of groups 1 and
    // 2; saved with groups, it keeps those written to 1 and 2 and loses all of 0. Without the last
    // delete, a rule switched from one layout to the other would keep objects of both.
    addDelete(api, kObjectModel,
              S(" order_id=%1 and group_index= %2").arg(id).arg(isGroup ? 1 : 0) + filter1);
    if (isGroup)
        addDelete(api, kObjectModel, S(" order_id=%1 and group_index= 2").arg(id) + filter2);
    addDelete(api, kObjectModel,
              isGroup ? S(" order_id=%1 and group_index= 0").arg(id)
                      : S(" order_id=%1 and (group_index= 1 or group_index= 2) ").arg(id));
}

// Splits loaded objects into the group lists.
void splitGroups(int mutexType, TQMemTable &loaded, TQMemTable &group1, TQMemTable &group2, bool isGroup)
{
    if (isGroup) {
        // The merge is meant to see one group at a time, so the filter is set for each group in
        // turn. It is switched off before its text changes and again at the end, which leaves
        // loaded unfiltered.
        loaded.SetFilter(S(" group_index =1 "));
        loaded.SetFiltered(true);
        MergePickedMutexObjects(mutexType, loaded, group1);
        loaded.SetFiltered(false);
        loaded.SetFilter(S(" group_index =2 "));
        loaded.SetFiltered(true);
        MergePickedMutexObjects(mutexType, loaded, group2);
        loaded.SetFiltered(false);
    } else {
        // Takes the loaded rows whatever their group_index and doesn't touch group2, which the
        // callers have emptied beforehand.
        MergePickedMutexObjects(mutexType, loaded, group1);
    }
}

QString objectFields(int mutexType)
{
    QString kindWord;
    GetMutexObjectKindName(mutexType, kindWord);
    QString fields = S("id,group_index") + S(",course_id,course_name") + S(",place_id,place_name") +
                     S(",teacher_id,teacher_name");
    if (IsTeacherMutexKind(mutexType))
        fields += S(",teacher_teacher_group_id as teacher_group_id") +
                  S(",teacher_teacher_group_name as teacher_group_name");
    // One arg call replaces all three %1, so with the word 教师 the labels are 教师组1 for group 1,
    // 教师组2 for group 2 and 教师组内 for anything else.
    fields += S(",coalesce((case when group_index =1 then  '%1组1' when group_index =2 then '%1组2' else "
                "'%1组内'  end),'') as group_index_name")
                  .arg(kindWord);
    fields += S(",0 as checked");
    return fields;
}

QString objectWhere(int orderId, int mutexType)
{
    // The text ends in its sort order, so no further condition can be appended to it;
    // LoadWeeklyMutexObjects writes the one for the weekday lines separately.
    return S("order_id =%1 and mutex_type =%2 order by group_index").arg(orderId).arg(mutexType);
}

} // namespace

bool LoadMutexRuleList(TRemoteApi &api, TQMemTable &dest, int mutexType)
{
    api.ClearQuery();
    api.AddQueryWhere(S(" 1=1 and mutex_type =%1 order by sequence,id").arg(mutexType));
    api.AddQueryModel(kRuleModel);
    api.AddQueryFields(S("id,name,is_global,is_group,is_class,active,sequence,0 as checked"));
    TQMemTable rows;
    QString msg;
    // A failed query empties dest, so that rules listed earlier don't linger as if they belonged
    // to this kind.
    if (!api.Query({&rows}, msg)) {
        emptyTable(dest);
        return false;
    }
    ShowRuleRows(dest, rows);
    return true;
}

bool LoadMutexObjects(TRemoteApi &api, TQMemTable &dest, int orderId, int mutexType)
{
    emptyTable(dest);
    api.ClearQuery();
    api.AddQueryWhere(objectWhere(orderId, mutexType));
    api.AddQueryModel(kObjectModel);
    api.AddQueryFields(objectFields(mutexType));
    QString msg;
    const bool ok = api.Query({&dest}, msg);
    if (!ok)
        emptyTable(dest);
    // A rule without objects still answers true but leaves dest closed, so callers can't rely on
    // the return value alone to know that there are rows to read.
    if (dest.Active() && dest.IsEmpty())
        dest.Close();
    return ok;
}

bool FilterMutexGroup(TRemoteApi &api, TQMemTable &group1, TQMemTable &group2, int orderId, int mutexType,
                      bool isGroup)
{
    // Both lists are cleared before the query, so a failure leaves them without the previous
    // rule's objects.
    emptyTable(group1);
    emptyTable(group2);
    TQMemTable loaded;
    if (!LoadMutexObjects(api, loaded, orderId, mutexType))
        return false;
    splitGroups(mutexType, loaded, group1, group2, isGroup);
    return true;
}
bool SaveMutexRule(TRemoteApi &api, int mutexType, const TQMemTable &group1, const TQMemTable &group2,
                   int sequence, bool isGlobal, bool isGroup, bool active, QString &msg)
{
    // A true answer means that a problem was found. The test runs ahead of the header, so a
    // refused rule doesn't disturb the request in the api object.
    if (ValidateMutexGroups(mutexType, group1, group2, isGroup, msg))
        return false;
    QString name, objectList;
    if (!BuildMutexRuleTexts(mutexType, group1, group2, isGroup, name, objectList))
        return false;
    const TKindColumns k = kindColumns(mutexType);

    const bool edit = addRuleHeader(api, name, objectList, mutexType, sequence, isGlobal, isGroup, active);

    // Ungrouped rules keep their objects in group 0 and ignore group2; grouped ones use 1 and 2.
    // addObjectDeletes and splitGroups count on the same numbers.
    const QString filter1 = addObjectGroup(api, edit, k, group1, isGroup ? 1 : 0);
    const QString filter2 = isGroup ? addObjectGroup(api, edit, k, group2, 2) : QString();
    if (edit)
        addObjectDeletes(api, isGroup, filter1, filter2);
    // The message of the execute stays local; msg is for the checks made before anything is sent.
    QString execMsg;
    return api.Execute(execMsg, true, true) > 0;
}

bool SaveSectionMutexRule(TRemoteApi &api, int mutexType, const TQMemTable &objects, int sequence,
                          bool active, QString &msg)
{
    // Cleared first, so a failed execute returns false with an empty msg and can be told from a
    // rule refused for lack of objects.
    msg.clear();
    QString name, objectList;
    if (!BuildSectionMutexTexts(mutexType, objects, name, objectList)) {
        QString kindWord;
        GetMutexObjectKindName(mutexType, kindWord);
        msg = BulletLine(S("请先导入互斥%1").arg(kindWord));
        return false;
    }
    const TKindColumns k = kindColumns(mutexType);

    // Section rules are stored as neither global nor grouped, and their objects go into group 0.
    const bool edit = addRuleHeader(api, name, objectList, mutexType, sequence, false, false, active);

    QStringList kept;
    api.AddSubGroup(kObjectModel, S("order_id"));
    for (int i = 0; i < rowsOf(objects); ++i) {
        const int v = IntAt(objects, i, k.objectField);
        QString key = S("%1=%2").arg(k.objectField).arg(v);
        if (edit)
            key = S("order_id=%1 and %2").arg(api.CurrentId).arg(key);
        // Noted before the repeat test, so an object listed twice also appears twice in the
        // filter; NOT IN gives the same result either way.
        kept << QString::number(v);
        if (!api.MarkKeyOnce(key))
            continue;
        api.AddSubRecordCheck(key, true);
        api.SetSubRecordInt(S("group_index"), 0);
        api.SetSubRecordInt(k.objectField, v);
    }
    if (edit)
        addDelete(api, kObjectModel,
                  S(" order_id=%1 and group_index =0 ").arg(api.CurrentId) +
                      RuleNotInFilter(k.objectField, kept));
    QString execMsg;
    return api.Execute(execMsg, true, true) > 0;
}

bool SaveWeeklyMutexRule(TRemoteApi &api, int mutexType, const TQMemTable &group1, const TQMemTable &group2,
                         const TQMemTable &weekdays, int sequence, bool isClass, bool isGroup, bool active,
                         QString &msg)
{
    if (ValidateMutexGroups(mutexType, group1, group2, isGroup, msg))
        return false;
    QString name, objectList, weeklyList;
    // The objects have passed validation by now, so a false answer here is reported as missing
    // weekdays.
    if (!BuildWeeklyMutexTexts(mutexType, group1, group2, weekdays, isGroup, name, objectList, weeklyList)) {
        msg = BulletLine(S("请选择互斥工作日"));
        return false;
    }
    const TKindColumns k = kindColumns(mutexType);

    const bool edit = addHeader(api);
    api.SetDataString(S("name"), name);
    api.SetDataString(S("mutex_object_list"), objectList);
    api.SetDataString(S("weekly_list"), weeklyList);
    // The period list is stored blank, in line with section_period_id 0 on each weekday line
    // below.
    api.SetDataString(S("section_list"), QString());
    api.SetDataInt(S("mutex_type"), mutexType);
    api.SetDataInt(S("sequence"), sequence);
    api.SetDataInt(S("is_class"), isClass ? 1 : 0);
    api.SetDataInt(S("is_group"), isGroup ? 1 : 0);
    api.SetDataInt(S("active"), active ? 1 : 0);
    api.SetDataInt(S("is_global"), 0);

    const QString filter1 = addObjectGroup(api, edit, k, group1, isGroup ? 1 : 0);
    const QString filter2 = isGroup ? addObjectGroup(api, edit, k, group2, 2) : QString();

    QStringList keptDays;
    api.AddSubGroup(kLineModel, S("order_id"));
    for (int i = 0; i < rowsOf(weekdays); ++i) {
        const int w = IntAt(weekdays, i, S("id"));
        // Objects and weekdays share one set of marks, but their keys name different columns, so
        // neither can hide the other.
        QString key = S(" group_index= 0 and section_period_id=0 ") + S(" and weekly_id=%1").arg(w);
        if (edit)
            key = S("order_id=%1 and %2").arg(api.CurrentId).arg(key);
        if (!api.MarkKeyOnce(key))
            continue;
        keptDays << QString::number(w);
        api.AddSubRecordCheck(key, true);
        api.SetSubRecordInt(S("group_index"), 0);
        api.SetSubRecordInt(S("weekly_id"), w);
        api.SetSubRecordInt(S("section_period_id"), 0);
        api.SetSubRecordInt(S("is_mutex"), 1);
        // The position in the list, so a repeated weekday leaves a gap without changing the order:
        // days 1, 1, 3 get sequences 1 and 3.
        api.SetSubRecordInt(S("sequence"), i + 1);
    }
    // The deletes rest on the keys gathered above, so they come after the sub-groups. If rule 7
    // had weekdays 1, 3 and 5 and is saved with 1 and 3, the line for 5 goes. The last delete
    // clears the other group layout, as addObjectDeletes does.
    if (edit) {
        const int id = api.CurrentId;
        addDelete(api, kObjectModel,
                  S(" order_id=%1 and group_index= %2").arg(id).arg(isGroup ? 1 : 0) + filter1);
        if (isGroup)
            addDelete(api, kObjectModel, S(" order_id=%1 and group_index= 2").arg(id) + filter2);
        addDelete(api, kLineModel,
                  S(" order_id=%1 and group_index= 0 and section_period_id=0 ").arg(id) +
                      RuleNotInFilter(S("weekly_id"), keptDays));
        addDelete(api, kObjectModel,
                  isGroup ? S(" order_id=%1 and group_index= 0").arg(id)
                          : S(" order_id=%1 and (group_index= 1 or group_index= 2) ").arg(id));
    }
    QString execMsg;
    const qint64 id = api.Execute(execMsg, true, true);
    // A new rule's editor hands its id to the list.
    if (id > 0 && !edit)
        api.CurrentId = int(id);
    return id > 0;
}

bool DeleteMutexRules(TRemoteApi &api, TQMemTable &ruleList)
{
    const QStringList ids = CheckedOrCurrentRuleIds(ruleList, 1);
    // Without ids the condition would read IN (), which is not valid SQL, so nothing is sent.
    if (ids.isEmpty())
        return false;
    const QString idList = ids.join(QLatin1Char(','));
    api.ResetRequest();
    // Lines and objects first, so that the header goes last.
    addDelete(api, kLineModel, S("order_id IN (%1)").arg(idList));
    addDelete(api, kObjectModel, S("order_id IN (%1)").arg(idList));
    addDelete(api, kRuleModel, S("id IN (%1)").arg(idList));
    QString msg;
    return api.Execute(msg, true, true) > 0;
}

bool LoadWeeklyMutexObjects(TRemoteApi &api, TQMemTable &group1, TQMemTable &group2, TQMemTable &weekdayLines,
                            int orderId, int mutexType, bool isGroup)
{
    emptyTable(group1);
    emptyTable(group2);
    emptyTable(weekdayLines);
    TQMemTable loaded;
    api.ClearQuery();
    api.AddQueryWhere(objectWhere(orderId, mutexType));
    api.AddQueryModel(kObjectModel);
    api.AddQueryFields(objectFields(mutexType));
    // Reads lines of group 0, which is where SaveWeeklyMutexRule puts them. Just weekly_id is
    // asked for, whereas that save takes its days from a column named id.
    api.AddQueryWhere(S("order_id =%1 and mutex_type =%2  and group_index =0 ").arg(orderId).arg(mutexType));
    api.AddQueryModel(kLineModel);
    api.AddQueryFields(S("weekly_id"));
    QString msg;
    // One call fills both tables, in the order in which their conditions were added.
    const bool ok = api.Query({&loaded, &weekdayLines}, msg);
    if (ok)
        splitGroups(mutexType, loaded, group1, group2, isGroup);
    else
        emptyTable(weekdayLines);
    // Groups without rows are handed back closed, as LoadMutexObjects does with its table;
    // weekdayLines isn't closed here even when it has no rows.
    for (TQMemTable *t : {&group1, &group2})
        if (t->Active() && t->IsEmpty())
            t->Close();
    return ok;
}
