#include "schooldata/lists/RuleNameCopies.h"

#include "core/data/MemRowReaders.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/service/ProjectTransaction.h"
#include "coursedata/CourseLookups.h"
#include "coursedata/StoredNames.h"
#include "grids/rules/DisableRules.h"
#include "grids/rules/MutexRules.h"
#include "schooldata/lists/LessonSets.h"
#include "schooldata/lists/MergeLineText.h"

#include <QMap>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

int rows(const TQMemTable &t)
{
    return t.Active() ? t.RecordCount() : 0;
}

const QString kLimitSeparator = QStringLiteral(" | ");
} // namespace

bool TRuleNameCopies::Read(TRemoteApi &api, QString &msg)
{
    FBuilt.clear();
    FLimits.clear();
    return readMerges(api, msg) && readDisables(api, msg) && readMutexes(api, msg) && readLimits(api, msg);
}

bool TRuleNameCopies::readMerges(TRemoteApi &api, QString &msg)
{
    // The members in the order the editor lists them.
    TQMemTable lines;
    if (!QueryModelRows(api, S("course.class.merge.line"), S("1=1 order by order_id,id"),
                        S("order_id,course_all_name as course_name,grade_name,class_name"), lines, msg))
        return false;
    QMap<int, QList<TMergeMember>> members;
    for (int r = 0; r < rows(lines); ++r)
        members[IntAt(lines, r, "order_id")] << TMergeMember{
            TextAt(lines, r, "course_name"), TextAt(lines, r, "grade_name"), TextAt(lines, r, "class_name")};
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        auto &texts = FBuilt[{S("course.class.merge"), it.key()}];
        texts.insert(S("name"), MergeNameText(it.value()));
        texts.insert(S("merge_class_line"), MergeLineText(it.value()));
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
        const bool built = kind / 100 == 22 ? BuildSectionMutexTexts(kind, group1, name, list)
                                            : BuildMutexRuleTexts(kind, group1, group2, isGroup, name, list);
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
    if (!QueryModelRows(api, S("course.limit"), S("1=1 order by id"), S("id,name"), limits, msg) ||
        !QueryModelRows(api, S("course.limit.object"), S("1=1 order by order_id,id"),
                        S("order_id,teacher_id,teacher_name,class_hours_id"), objects, msg) ||
        !QueryModelRows(api, S("course.class.hours"), S("1=1"),
                        S("id,class_complete_name,grade_name,class_name,course_all_name,teacher_all_name"),
                        lessons, msg))
        return false;
    // A class course as its limit editor names it: class, course, teacher.
    QHash<int, QString> lessonItems;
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
        if (!FLimits.contains(limit))
            continue;
        const int lesson = IntAt(objects, r, "class_hours_id");
        FLimits[limit].Items << (lesson > 0 ? lessonItems.value(lesson) : TextAt(objects, r, "teacher_name"));
    }
    return true;
}

int TRuleNameCopies::AddUpdates(TRemoteApi &api, const TRuleNameCopies &before) const
{
    int added = 0;
    for (auto it = FBuilt.cbegin(); it != FBuilt.cend(); ++it) {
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
        if (was == before.FLimits.cend() || was->Items.size() != it->Items.size() || was->Items == it->Items)
            continue;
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
    return added;
}

qint64 ExecuteWithNameCopies(TRemoteApi &api, QString &msg, bool showErrors, int &copies, bool *renamed)
{
    copies = 0;
    if (renamed)
        *renamed = false;
    // A read or the transaction failing is shown here; the document's own
    // failure is shown by its run.
    auto failed = [&msg, showErrors] {
        if (showErrors && !msg.isEmpty())
            ShowDatabaseError(msg);
        return qint64(0);
    };
    // An edit that writes the names back unchanged leaves every rule text as
    // it is: the rules are read only when a name really changes.
    bool changes = false;
    if (!ChangesCopiedNames(api, changes, msg))
        return failed();
    copies = AddStoredNameUpdates(api, msg);
    if (copies < 0) {
        copies = 0;
        return failed();
    }
    if (!changes)
        return api.Execute(msg, true, showErrors, false);
    // The texts as the members stand before and after the rename; the reads
    // go through an api of their own, api holds the document.
    TRemoteApi reader;
    reader.ConnectApi = api.ConnectApi;
    TRuleNameCopies before, after;
    if (!before.Read(reader, msg))
        return failed();
    TProjectTransaction transaction;
    if (!transaction.Begin(&msg))
        return failed();
    const qint64 id = api.Execute(msg, true, showErrors, false);
    if (id <= 0)
        return 0;
    if (!after.Read(reader, msg))
        return failed();
    TRemoteApi texts;
    texts.ConnectApi = api.ConnectApi;
    texts.ResetRequest();
    const int rewritten = after.AddUpdates(texts, before);
    if (rewritten > 0 && texts.Execute(msg, true, showErrors, false) <= 0)
        return 0;
    if (!transaction.Commit(&msg))
        return failed();
    copies += rewritten;
    if (renamed)
        *renamed = true;
    return id;
}
