/*
 * Keeps the texts that merged classes and rules store from their members' names in step with a
 * rename. ExecuteWithNameCopies drives it: one TRuleNameCopies reads the state before the document
 * runs, a second reads it afterwards inside the transaction, and AddUpdates turns the differences
 * into updates. Lesson-set, forbidden-slot and mutual-exclusion texts are built anew and compared
 * as a whole. Limit names and day lists are instead patched item by item, so the rest of the
 * stored text survives.
 */
#include "schooldata/lists/RuleNameCopies.h"

#include "core/api/QMsgPack.h"
#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/service/ProjectTransaction.h"
#include "core/task/TaskEvents.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/StoredNames.h"
#include "grids/rules/DisableRules.h"
#include "grids/rules/MutexRules.h"
#include "schooldata/lists/LessonSets.h"
#include "schooldata/lists/MergeLineText.h"
#include "shell/session/Lookups.h"

#include <QMap>

#include <utility>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

int rows(const TQMemTable &t)
{
    // A table that was never opened counts as empty, so loops over it simply do not run.
    return t.Active() ? t.RecordCount() : 0;
}

// AddUpdates cuts a stored limit name with this and joins it again, so it must match the separator
// in the stored names exactly, blanks included.
const QString kLimitSeparator = QStringLiteral(" | ");
const QString kWeekdayModel = QStringLiteral("school.section.weekly");
const QString kPeriodModel = QStringLiteral("school.section.period");

// The rules whose texts name their class courses "course,grade,class", the
// courses alone in their name: merged classes and cross-class consecutive
// lessons.
struct TLessonSetModel {
    // LineOrder decides the order of the members in the text, and LineField is the field of Model,
    // not of LineModel, that receives the member text.
    const char *Model, *LineModel, *LineOrder, *LineField;
};
const TLessonSetModel kLessonSetModels[] = {
    {"course.class.merge", "course.class.merge.line", "order_id,id", "merge_class_line"},
    {"course.cross.class.consecutive", "course.cross.class.consecutive.line", "order_id,sequence,id",
     "cross_class_consecutive_line"},
};

// The weekday family of mutual exclusions keeps its weekdays' names.
bool isWeekdayMutex(int mutexType)
{
    // Integer division keeps the leading digits: 2300 to 2399 all give 23.
    return mutexType / 100 == 23;
}

// The names the document gives weekdays and periods by id.
void pendingDayNames(const TQMsgPack &request, QHash<int, QString> &weekdays, QHash<int, QString> &periods)
{
    // Groups are numbered from 1. Only updates with a positive id and a name in their data count;
    // when two groups rename the same id, the later one wins, as insert replaces the value.
    const int groups = request.AsInteger(S("TotalGroup"));
    for (int g = 1; g <= groups; ++g) {
        const TQMsgPack *group = request.ItemByPath(QStringLiteral("Group%1").arg(g));
        if (!group || group->AsString(S("method")) != S("cmd.update"))
            continue;
        const int id = group->AsInteger(S("id"));
        const TQMsgPack *data = group->ItemByPath(S("data"));
        const TQMsgPack *name = data ? data->ItemByName(S("name")) : nullptr;
        if (id <= 0 || !name)
            continue;
        const QString model = group->AsString(S("modename"));
        if (model == kWeekdayModel)
            weekdays.insert(id, name->AsString());
        else if (model == kPeriodModel)
            periods.insert(id, name->AsString());
    }
}

// Whether the document gives a weekday or a period another name than it has.
bool renamesDays(TRemoteApi &api, bool &renames, QString &msg)
{
    // Must run before the document does, since it compares the pending names with the stored ones.
    renames = false;
    QHash<int, QString> weekdays, periods;
    pendingDayNames(api.Request, weekdays, periods);
    for (const auto &[model, pending] :
         {std::pair{kWeekdayModel, &weekdays}, std::pair{kPeriodModel, &periods}}) {
        if (pending->isEmpty())
            continue;
        QStringList ids;
        // The keys are ints, so they go into the SQL list without quoting, e.g. "id in (3,5)".
        for (auto it = pending->cbegin(); it != pending->cend(); ++it)
            ids << QString::number(it.key());
        TQMemTable stored;
        if (!QueryModelRows(api, model, S("id in (%1)").arg(ids.join(QLatin1Char(','))), S("id,name"), stored,
                            msg))
            return false;
        // An id with no stored row is not returned by the query and therefore counts as no rename.
        for (int r = 0; r < rows(stored); ++r)
            renames = renames || pending->value(IntAt(stored, r, "id")) != TextAt(stored, r, "name");
    }
    return true;
}
} // namespace

bool TRuleNameCopies::Read(TRemoteApi &api, QString &msg)
{
    // Emptied first so that a repeated Read does not mix two states. The reads stop at the first
    // failure, which leaves the object partly filled: after false its contents must not be used.
    FBuilt.clear();
    FLimits.clear();
    FDayLists.clear();
    FWeekdays.clear();
    FPeriods.clear();
    return readLessonSets(api, msg) && readDisables(api, msg) && readMutexes(api, msg) &&
           readLimits(api, msg) && readDayLists(api, msg);
}

bool TRuleNameCopies::readLessonSets(TRemoteApi &api, QString &msg)
{
    for (const TLessonSetModel &m : kLessonSetModels) {
        // The members in the order the editor lists them.
        TQMemTable lines;
        if (!QueryModelRows(api, S(m.LineModel), S("1=1 order by %1").arg(S(m.LineOrder)),
                            S("order_id,course_all_name as course_name,grade_name,class_name"), lines, msg))
            return false;
        // Lines are gathered per record in the order the query gave them. A record without lines
        // gets no entry, so its stored text is left alone.
        QMap<int, QList<TMergeMember>> members;
        for (int r = 0; r < rows(lines); ++r)
            members[IntAt(lines, r, "order_id")]
                << TMergeMember{TextAt(lines, r, "course_name"), TextAt(lines, r, "grade_name"),
                                TextAt(lines, r, "class_name")};
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            // Name and member text share one entry, so a change in either leads to a single update
            // that writes both.
            auto &texts = FBuilt[{S(m.Model), it.key()}];
            texts.insert(S("name"), MergeNameText(it.value()));
            texts.insert(S(m.LineField), MergeLineText(it.value()));
        }
    }
    return true;
}

bool TRuleNameCopies::readDisables(TRemoteApi &api, QString &msg)
{
    TQMemTable rules;
    if (!QueryModelRows(api, S("course.disable"), S("1=1 order by id"), S("id,disable_type"), rules, msg))
        return false;
    for (int r = 0; r < rows(rules); ++r) {
        const int id = IntAt(rules, r, "id"), kind = IntAt(rules, r, "disable_type");
        TQMemTable objects;
        if (!LoadDisableObjects(api, objects, id, kind)) {
            msg = S("禁排对象读取失败");
            return false;
        }
        // With no objects there is nothing to build a name from; leaving the rule out of FBuilt
        // keeps its stored text.
        if (rows(objects) == 0)
            continue;
        QString name, list;
        BuildDisableRuleName(kind, objects, name, list);
        auto &texts = FBuilt[{S("course.disable"), id}];
        texts.insert(S("name"), name);
        texts.insert(S("disable_object_list"), list);
    }
    return true;
}

bool TRuleNameCopies::readMutexes(TRemoteApi &api, QString &msg)
{
    TQMemTable rules;
    if (!QueryModelRows(api, S("course.mutex"), S("1=1 order by id"), S("id,mutex_type,is_group"), rules,
                        msg))
        return false;
    for (int r = 0; r < rows(rules); ++r) {
        const int id = IntAt(rules, r, "id"), kind = IntAt(rules, r, "mutex_type");
        const bool isGroup = IntAt(rules, r, "is_group") != 0;
        TQMemTable group1, group2;
        if (!FilterMutexGroup(api, group1, group2, id, kind, isGroup)) {
            msg = S("互斥对象读取失败");
            return false;
        }
        QString name, list;
        // Kinds 2200 to 2299 are built from the first group alone; the others use both groups and
        // the isGroup flag.
        const bool built = kind / 100 == 22 ? BuildSectionMutexTexts(kind, group1, name, list)
                                            : BuildMutexRuleTexts(kind, group1, group2, isGroup, name, list);
        // A rule whose texts cannot be built gets no entry and keeps what is stored; the read goes
        // on with the next one.
        if (!built)
            continue;
        auto &texts = FBuilt[{S("course.mutex"), id}];
        texts.insert(S("name"), name);
        texts.insert(S("mutex_object_list"), list);
    }
    return true;
}

bool TRuleNameCopies::readLimits(TRemoteApi &api, QString &msg)
{
    TQMemTable limits, objects, lessons;
    // The objects need a fixed order (order_id,id) because AddUpdates pairs the items of the two
    // reads by position.
    if (!QueryModelRows(api, S("course.limit"), S("1=1 order by id"), S("id,name"), limits, msg) ||
        !QueryModelRows(api, S("course.limit.object"), S("1=1 order by order_id,id"),
                        S("order_id,teacher_id,teacher_name,class_hours_id"), objects, msg) ||
        !QueryModelRows(api, S("course.class.hours"), S("1=1"),
                        S("id,class_complete_name,grade_name,class_name,course_all_name,teacher_all_name"),
                        lessons, msg))
        return false;
    // A class course as its limit editor names it: class, course, teacher.
    QHash<int, QString> lessonItems;
    // The item must be spelled exactly as it stands in the stored limit name, or AddUpdates finds
    // nothing to replace. The three values go into one arg call, so a "%2" inside a name is not
    // taken for a placeholder.
    for (int r = 0; r < rows(lessons); ++r)
        lessonItems.insert(
            IntAt(lessons, r, "id"),
            S("%1-%2:%3")
                .arg(ClassFullName(TextAt(lessons, r, "class_complete_name"),
                                   TextAt(lessons, r, "grade_name"), TextAt(lessons, r, "class_name")),
                     TextAt(lessons, r, "course_all_name"), TextAt(lessons, r, "teacher_all_name")));
    for (int r = 0; r < rows(limits); ++r)
        FLimits[IntAt(limits, r, "id")].Stored = TextAt(limits, r, "name");
    for (int r = 0; r < rows(objects); ++r) {
        const int limit = IntAt(objects, r, "order_id");
        // The check comes before the access because operator[] would create an entry for a limit
        // that does not exist.
        if (!FLimits.contains(limit))
            continue;
        const int lesson = IntAt(objects, r, "class_hours_id");
        // A positive lesson id names a class course, otherwise the object is a teacher. An unknown
        // lesson yields an empty item, which still keeps the positions aligned.
        FLimits[limit].Items << (lesson > 0 ? lessonItems.value(lesson) : TextAt(objects, r, "teacher_name"));
    }
    return true;
}

bool TRuleNameCopies::readDayLists(TRemoteApi &api, QString &msg)
{
    TQMemTable weekdays, periods, limits, limitLines, mutexes, mutexLines;
    if (!QueryModelRows(api, kWeekdayModel, S("1=1"), S("id,name"), weekdays, msg) ||
        !QueryModelRows(api, kPeriodModel, S("1=1"), S("id,name"), periods, msg) ||
        !QueryModelRows(api, S("course.limit"), S("1=1 order by id"), S("id,weekly_list,section_list"),
                        limits, msg) ||
        !QueryModelRows(api, S("course.limit.line"), S("1=1 order by order_id,sequence,id"),
                        S("order_id,weekly_id,section_period_id"), limitLines, msg) ||
        !QueryModelRows(api, S("course.mutex"), S("1=1 order by id"), S("id,mutex_type,weekly_list"), mutexes,
                        msg) ||
        !QueryModelRows(api, S("course.mutex.line"),
                        S("weekly_id > 0 and section_period_id = 0 order by order_id,id"),
                        S("order_id,weekly_id"), mutexLines, msg))
        return false;
    for (int r = 0; r < rows(weekdays); ++r)
        FWeekdays.insert(IntAt(weekdays, r, "id"), TextAt(weekdays, r, "name"));
    for (int r = 0; r < rows(periods); ++r)
        FPeriods.insert(IntAt(periods, r, "id"), TextAt(periods, r, "name"));
    // (model, rule id, periods) -> its list
    QHash<QPair<QString, int>, int> weekdayList, periodList;
    auto add = [this](const QString &model, int id, const char *field, const QString &stored, bool periods) {
        FDayLists << TDayList{model, S(field), stored, id, periods, {}};
        return int(FDayLists.size()) - 1;
    };
    const QString limit = S("course.limit"), mutex = S("course.mutex");
    for (int r = 0; r < rows(limits); ++r) {
        const int id = IntAt(limits, r, "id");
        weekdayList.insert({limit, id},
                           add(limit, id, "weekly_list", TextAt(limits, r, "weekly_list"), false));
        periodList.insert({limit, id},
                          add(limit, id, "section_list", TextAt(limits, r, "section_list"), true));
    }
    // Other kinds of exclusion get no list, so their lines find no key further down and are passed
    // over.
    for (int r = 0; r < rows(mutexes); ++r)
        if (isWeekdayMutex(IntAt(mutexes, r, "mutex_type"))) {
            const int id = IntAt(mutexes, r, "id");
            weekdayList.insert({mutex, id},
                               add(mutex, id, "weekly_list", TextAt(mutexes, r, "weekly_list"), false));
        }
    for (int r = 0; r < rows(limitLines); ++r) {
        const QPair<QString, int> key{limit, IntAt(limitLines, r, "order_id")};
        // One line can hold a weekday, a period or both; an id of 0 adds nothing. Repeated ids do
        // no harm, as they only lead to the same entry in the rename map.
        if (const int day = IntAt(limitLines, r, "weekly_id"); day > 0 && weekdayList.contains(key))
            FDayLists[weekdayList.value(key)].Ids << day;
        if (const int period = IntAt(limitLines, r, "section_period_id");
            period > 0 && periodList.contains(key))
            FDayLists[periodList.value(key)].Ids << period;
    }
    for (int r = 0; r < rows(mutexLines); ++r) {
        const QPair<QString, int> key{mutex, IntAt(mutexLines, r, "order_id")};
        if (weekdayList.contains(key))
            FDayLists[weekdayList.value(key)].Ids << IntAt(mutexLines, r, "weekly_id");
    }
    return true;
}

int TRuleNameCopies::addDayListUpdates(TRemoteApi &api, const TRuleNameCopies &before) const
{
    // A list keeps the names its editor or import wrote ("任意" for none):
    // a renamed weekday or period of the rule's lines is renamed where it
    // stands in it.
    int added = 0;
    // The ids come from the lines as read after the rename, the old names from before and the new
    // ones from this object.
    for (const TDayList &list : FDayLists) {
        const QHash<int, QString> &now = list.Periods ? FPeriods : FWeekdays;
        const QHash<int, QString> &was = list.Periods ? before.FPeriods : before.FWeekdays;
        QHash<QString, QString> renamed;
        for (int id : list.Ids)
            if (was.contains(id) && now.contains(id) && was.value(id) != now.value(id))
                renamed.insert(was.value(id), now.value(id));
        if (renamed.isEmpty())
            continue;
        QStringList items = list.Stored.split(QLatin1Char(','));
        // Whole items are replaced in one pass, never parts of them. With "Mon" renamed to
        // "Monday", "Mon,Wed" becomes "Monday,Wed"; two swapped names also work, "A,B" becoming
        // "B,A".
        for (QString &item : items)
            item = renamed.value(item, item);
        const QString text = items.join(QLatin1Char(','));
        // The old name may not occur in the list, as with "任意"; then no update is added.
        if (text == list.Stored)
            continue;
        api.AddGroup(list.Model);
        api.AddUpdate(QStringLiteral("id=%1").arg(list.Id), list.Id);
        api.SetDataString(list.Field, text);
        ++added;
    }
    return added;
}

int TRuleNameCopies::AddUpdates(TRemoteApi &api, const TRuleNameCopies &before) const
{
    int added = 0;
    for (auto it = FBuilt.cbegin(); it != FBuilt.cend(); ++it) {
        // An entry missing from before has no earlier text to compare with, so it is skipped just
        // like an unchanged one.
        const QHash<QString, QString> was = before.FBuilt.value(it.key());
        if (was.isEmpty() || was == it.value())
            continue;
        api.AddGroup(it.key().first);
        api.AddUpdate(QStringLiteral("id=%1").arg(it.key().second), it.key().second);
        for (auto f = it.value().cbegin(); f != it.value().cend(); ++f)
            api.SetDataString(f.key(), f.value());
        ++added;
    }
    // A limit's items are renamed where they stand in its stored name.
    for (auto it = FLimits.cbegin(); it != FLimits.cend(); ++it) {
        const auto was = before.FLimits.constFind(it.key());
        // With a different number of objects the positions no longer match and no old item can be
        // paired with a new one, so the limit is left as it is.
        if (was == before.FLimits.cend() || was->Items.size() != it->Items.size() || was->Items == it->Items)
            continue;
        // Items ["A","B"] before and ["A2","B"] now give the map A to A2; a stored name "B | A"
        // then becomes "B | A2", in its own order.
        QHash<QString, QString> renamed;
        for (int i = 0; i < it->Items.size(); ++i)
            if (was->Items.at(i) != it->Items.at(i))
                renamed.insert(was->Items.at(i), it->Items.at(i));
        QStringList items = it->Stored.split(kLimitSeparator);
        for (QString &item : items)
            item = renamed.value(item, item);
        const QString name = items.join(kLimitSeparator);
        if (name == it->Stored)
            continue;
        api.AddGroup(S("course.limit"));
        api.AddUpdate(QStringLiteral("id=%1").arg(it.key()), it.key());
        api.SetDataString(S("name"), name);
        ++added;
    }
    return added + addDayListUpdates(api, before);
}

qint64 ExecuteWithNameCopies(TRemoteApi &api, QString &msg, bool showErrors, int &copies)
{
    copies = 0;
    // A read or the transaction failing is shown here; the document's own
    // failure is shown by its run.
    auto failed = [&msg, showErrors] {
        // An empty message opens no dialog; the result is 0 either way, so callers can return this
        // directly.
        if (showErrors && !msg.isEmpty())
            ShowDatabaseError(msg);
        return qint64(0);
    };
    // An edit that writes the names back unchanged leaves every rule text as
    // it is: the rules are read only when a name really changes.
    bool changes = false, days = false;
    // Both checks need the old names still stored, so they come before any Execute.
    if (!ChangesCopiedNames(api, changes, msg) || !renamesDays(api, days, msg))
        return failed();
    changes = changes || days;
    // Adds the copies to the same document, so they are written together with the rename. A
    // negative count means failure and is set back to 0 so that the caller never sees it.
    copies = AddStoredNameUpdates(api, msg);
    if (copies < 0) {
        copies = 0;
        return failed();
    }
    // Open views read the names again: the copies and the texts are written.
    auto tell = [&copies](qint64 id) {
        // Views are told only after a successful run that wrote at least one copy.
        if (id > 0 && copies > 0)
            NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
        return id;
    };
    // With no name really changing, no rule text can be out of date, so neither the reads nor a
    // transaction of its own are needed.
    if (!changes)
        return tell(api.Execute(msg, true, showErrors, false));
    // The texts as the members stand before and after the rename; the reads
    // go through an api of their own, api holds the document.
    TRemoteApi reader;
    reader.ConnectApi = api.ConnectApi;
    TRuleNameCopies before, after;
    // Has to happen before Execute: afterwards the old names are gone and there would be nothing
    // to compare with or to search for in the stored texts.
    if (!before.Read(reader, msg))
        return failed();
    TProjectTransaction transaction;
    if (!transaction.Begin(&msg))
        return failed();
    // From here to Commit the rename and the rule texts belong together. A failure of this run
    // returns 0 directly instead of through failed(), which would show the same error a second
    // time.
    const qint64 id = api.Execute(msg, true, showErrors, false);
    if (id <= 0)
        return 0;
    // Reads over the same connection while the transaction is open, so it sees the new names
    // before they are committed.
    if (!after.Read(reader, msg))
        return failed();
    TRemoteApi texts;
    texts.ConnectApi = api.ConnectApi;
    texts.ResetRequest();
    const int rewritten = after.AddUpdates(texts, before);
    // When no text differs the document has no groups and is not run; a result of 0 from it would
    // otherwise look like a failure.
    if (rewritten > 0 && texts.Execute(msg, true, showErrors, false) <= 0)
        return 0;
    if (!transaction.Commit(&msg))
        return failed();
    // Added only after the commit, so copies counts rule texts that are really stored, on top of
    // the name copies from the first document.
    copies += rewritten;
    // Sent even when copies is 0, because a name did change, and only after the commit, so that
    // views reading again find the final state.
    NotifyAllViews(WinMsg::ViewNotice, ViewCode::RulesChanged, true);
    return id;
}
