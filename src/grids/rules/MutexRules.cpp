#include "grids/rules/MutexRules.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "grids/rules/RuleRecordParts.h"

#include <QSet>
#include <QStringList>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kRuleModel = QStringLiteral("course.mutex");
const QString kObjectModel = QStringLiteral("course.mutex.object");
const QString kLineModel = QStringLiteral("course.mutex.line");

int rowsOf(const TQMemTable &t)
{
    return t.Active() ? t.RecordCount() : 0;
}

struct TKindColumns {
    QString objectField;
    QString nameField;
    QString kindWord;
    bool teacher = false;
};

TKindColumns kindColumns(int mutexType)
{
    TKindColumns k;
    GetMutexObjectField(mutexType, k.objectField);
    k.nameField = MutexObjectNameField(k.objectField);
    GetMutexObjectKindName(mutexType, k.kindWord);
    k.teacher = IsTeacherMutexKind(mutexType);
    return k;
}

QList<TFieldDef> objectListDefs(int mutexType)
{
    const TKindColumns k = kindColumns(mutexType);
    QList<TFieldDef> defs{{S("checked"), ftInteger, 0, false},
                          {S("id"), ftInteger, 0, false},
                          {k.objectField, ftInteger, 0, false},
                          {k.nameField, ftWideString, 32, false}};
    if (k.teacher) {
        defs << TFieldDef{S("teacher_group_id"), ftInteger, 0, false};
        defs << TFieldDef{S("teacher_group_name"), ftWideString, 32, false};
    }
    return defs;
}

void emptyTable(TQMemTable &t)
{
    if (t.Active())
        t.EmptyDataSet();
}

// The names of a list, in list order.
QStringList namesOf(const TQMemTable &t, const QString &nameField)
{
    QStringList names;
    for (int i = 0; i < rowsOf(t); ++i)
        names << RuleTextAt(t, i, nameField);
    return names;
}

// "a,b,c" and "a,b,c等等" (two or more objects) of one group.
void groupTexts(const QStringList &names, QString &full, QString &brief)
{
    full = names.join(QLatin1Char(','));
    brief = names.mid(0, 3).join(QLatin1Char(','));
    if (names.size() >= 2)
        brief += S("等等");
}

// " AND (column NOT IN ('1','2'))" over the keys collected for one group.
// The keys are ids this code formatted, quoted all the same.
QString notInFilter(const QString &column, const QStringList &keys)
{
    if (keys.isEmpty())
        return QString();
    QStringList quoted;
    for (const QString &k : keys)
        quoted << QuotedStr(k);
    return S(" AND (") + column + S(" NOT IN (") + quoted.join(QLatin1Char(',')) + S("))");
}

// The header group: an update of the current id in edit mode, else an insert.
bool addHeader(TRemoteApi &api)
{
    api.ResetRequest();
    api.DefaultModel = kRuleModel;
    api.AddGroup(kRuleModel, S("one2many"));
    const bool edit = api.EditMode && api.CurrentId > 0;
    if (edit)
        api.AddUpdate(S("id=%1").arg(api.CurrentId), api.CurrentId);
    else
        api.AddInsert();
    return edit;
}

// One group's objects as upserts under the header; answers the "not in"
// filter of the objects written.
QString addObjectGroup(TRemoteApi &api, bool edit, const TKindColumns &k, const TQMemTable &objects,
                       int groupIndex)
{
    QStringList kept;
    if (rowsOf(objects) == 0)
        return QString();
    api.AddSubGroup(kObjectModel, S("order_id"));
    for (int i = 0; i < rowsOf(objects); ++i) {
        const int v = RuleIntAt(objects, i, k.objectField);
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
    return notInFilter(k.objectField, kept);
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
        loaded.SetFilter(S(" group_index =1 "));
        loaded.SetFiltered(true);
        MergePickedMutexObjects(mutexType, loaded, group1);
        loaded.SetFiltered(false);
        loaded.SetFilter(S(" group_index =2 "));
        loaded.SetFiltered(true);
        MergePickedMutexObjects(mutexType, loaded, group2);
        loaded.SetFiltered(false);
    } else {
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
    fields += S(",coalesce((case when group_index =1 then  '%1组1' when group_index =2 then '%1组2' else "
                "'%1组内'  end),'') as group_index_name")
                  .arg(kindWord);
    fields += S(",0 as checked");
    return fields;
}

QString objectWhere(int orderId, int mutexType)
{
    return S("order_id =%1 and mutex_type =%2 order by group_index").arg(orderId).arg(mutexType);
}

// The last two digits of a kind name its objects: 1 teachers, 2 courses,
// anything else places.
QString byObjectKind(int mutexType, const char *teacher, const char *course, const char *place)
{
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
    if (name.endsWith(QLatin1String("_id")))
        name.replace(name.size() - 3, 3, S("_name"));
    return name;
}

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
        t->Close();
        t->SetFieldDefs(defs);
        t->Open();
        if (t->IsEmpty())
            t->Close();
    }
}

bool CheckMutexGroupOverlap(int mutexType, const TQMemTable &group1, const TQMemTable &group2, QString &msg)
{
    const TKindColumns k = kindColumns(mutexType);
    QSet<int> second;
    for (int i = 0; i < rowsOf(group2); ++i)
        second.insert(RuleIntAt(group2, i, k.objectField));
    bool found = false;
    QSet<int> named;
    for (int i = 0; i < rowsOf(group1); ++i) {
        const int v = RuleIntAt(group1, i, k.objectField);
        if (!second.contains(v) || named.contains(v))
            continue;
        named.insert(v);
        found = true;
        msg += BulletLine(
            S("【%1】两组【%2】组不存同时存在").arg(RuleTextAt(group1, i, k.nameField), k.kindWord));
    }
    return found;
}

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
        const QString form = S("%1组1:<%2>|%3组2:<%4>");
        objectList = form.arg(k.kindWord, full1, k.kindWord, full2);
        name = form.arg(k.kindWord, brief1, k.kindWord, brief2);
        return true;
    }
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

bool LoadMutexRuleList(TRemoteApi &api, TQMemTable &dest, int mutexType)
{
    api.ClearQuery();
    api.AddQueryWhere(S(" 1=1 and mutex_type =%1 order by sequence,id").arg(mutexType));
    api.AddQueryModel(kRuleModel);
    api.AddQueryFields(S("id,name,is_global,is_group,is_class,active,sequence,0 as checked"));
    TQMemTable rows;
    QString msg;
    if (!api.Query({&rows}, msg)) {
        emptyTable(dest);
        return false;
    }
    dest.DisableControls();
    dest.Assign(rows);
    if (dest.IsEmpty())
        dest.Close();
    dest.EnableControls();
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
    if (dest.Active() && dest.IsEmpty())
        dest.Close();
    return ok;
}

bool FilterMutexGroup(TRemoteApi &api, TQMemTable &group1, TQMemTable &group2, int orderId, int mutexType,
                      bool isGroup)
{
    emptyTable(group1);
    emptyTable(group2);
    TQMemTable loaded;
    if (!LoadMutexObjects(api, loaded, orderId, mutexType))
        return false;
    splitGroups(mutexType, loaded, group1, group2, isGroup);
    return true;
}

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
    if (dest.FieldCount() == 0)
        dest.SetFieldDefs(objectListDefs(mutexType));
    if (!dest.Active())
        dest.Open();
    QSet<int> taken;
    for (int i = 0; i < dest.RecordCount(); ++i)
        taken.insert(RuleIntAt(dest, i, k.objectField));
    for (int i = 0; i < source.RecordCount(); ++i) {
        const int id = RuleIntAt(source, i, k.objectField);
        if (taken.contains(id))
            continue;
        taken.insert(id);
        dest.Append();
        if (TField *f = dest.FindField(S("checked")))
            f->SetAsInteger(0);
        for (const QString &c : columns) {
            TField *f = dest.FindField(c);
            const int sf = source.FieldIndex(c);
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

void DeleteCheckedMutexObjects(int, TQMemTable &list)
{
    DeleteCheckedRuleRows(list);
}

bool SaveMutexRule(TRemoteApi &api, int mutexType, const TQMemTable &group1, const TQMemTable &group2,
                   int sequence, bool isGlobal, bool isGroup, bool active, QString &msg)
{
    if (ValidateMutexGroups(mutexType, group1, group2, isGroup, msg))
        return false;
    QString name, objectList;
    if (!BuildMutexRuleTexts(mutexType, group1, group2, isGroup, name, objectList))
        return false;
    const TKindColumns k = kindColumns(mutexType);

    const bool edit = addHeader(api);
    api.SetDataString(S("name"), name);
    api.SetDataString(S("mutex_object_list"), objectList);
    api.SetDataInt(S("mutex_type"), mutexType);
    api.SetDataInt(S("sequence"), sequence);
    api.SetDataInt(S("is_global"), isGlobal ? 1 : 0);
    api.SetDataInt(S("is_group"), isGroup ? 1 : 0);
    api.SetDataInt(S("active"), active ? 1 : 0);

    const QString filter1 = addObjectGroup(api, edit, k, group1, isGroup ? 1 : 0);
    const QString filter2 = isGroup ? addObjectGroup(api, edit, k, group2, 2) : QString();
    if (edit)
        addObjectDeletes(api, isGroup, filter1, filter2);
    QString execMsg;
    return api.Execute(execMsg, true, true) > 0;
}

bool SaveSectionMutexRule(TRemoteApi &api, int mutexType, const TQMemTable &objects, int sequence,
                          bool active, QString &msg)
{
    msg.clear();
    QString name, objectList;
    if (!BuildSectionMutexTexts(mutexType, objects, name, objectList)) {
        QString kindWord;
        GetMutexObjectKindName(mutexType, kindWord);
        msg = BulletLine(S("请先导入互斥%1").arg(kindWord));
        return false;
    }
    const TKindColumns k = kindColumns(mutexType);

    const bool edit = addHeader(api);
    api.SetDataString(S("name"), name);
    api.SetDataString(S("mutex_object_list"), objectList);
    api.SetDataInt(S("mutex_type"), mutexType);
    api.SetDataInt(S("sequence"), sequence);
    api.SetDataInt(S("is_global"), 0);
    api.SetDataInt(S("is_group"), 0);
    api.SetDataInt(S("active"), active ? 1 : 0);

    QStringList kept;
    api.AddSubGroup(kObjectModel, S("order_id"));
    for (int i = 0; i < rowsOf(objects); ++i) {
        const int v = RuleIntAt(objects, i, k.objectField);
        QString key = S("%1=%2").arg(k.objectField).arg(v);
        if (edit)
            key = S("order_id=%1 and %2").arg(api.CurrentId).arg(key);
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
                      notInFilter(k.objectField, kept));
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
    if (!BuildWeeklyMutexTexts(mutexType, group1, group2, weekdays, isGroup, name, objectList, weeklyList)) {
        msg = BulletLine(S("请选择互斥工作日"));
        return false;
    }
    const TKindColumns k = kindColumns(mutexType);

    const bool edit = addHeader(api);
    api.SetDataString(S("name"), name);
    api.SetDataString(S("mutex_object_list"), objectList);
    api.SetDataString(S("weekly_list"), weeklyList);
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
        const int w = RuleIntAt(weekdays, i, S("id"));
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
        api.SetSubRecordInt(S("sequence"), i + 1);
    }
    if (edit) {
        const int id = api.CurrentId;
        addDelete(api, kObjectModel,
                  S(" order_id=%1 and group_index= %2").arg(id).arg(isGroup ? 1 : 0) + filter1);
        if (isGroup)
            addDelete(api, kObjectModel, S(" order_id=%1 and group_index= 2").arg(id) + filter2);
        addDelete(api, kLineModel,
                  S(" order_id=%1 and group_index= 0 and section_period_id=0 ").arg(id) +
                      notInFilter(S("weekly_id"), keptDays));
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
    if (!ruleList.Active() || ruleList.IsEmpty())
        return false;
    const int fid = ruleList.FieldIndex(S("id"));
    const int fchecked = ruleList.FieldIndex(S("checked"));
    if (fid < 0)
        return false;
    QStringList ids;
    auto take = [&](int id) {
        if (id > 0 && !ids.contains(QString::number(id)))
            ids << QString::number(id);
    };
    for (int i = 0; fchecked >= 0 && i < ruleList.RecordCount(); ++i)
        if (ruleList.RowValue(i, fchecked).toInt() != 0)
            take(ruleList.RowValue(i, fid).toInt());
    if (ids.isEmpty() && ruleList.RecNo() > 0)
        take(ruleList.CurrentValue(fid).toInt());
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
    api.AddQueryWhere(S("order_id =%1 and mutex_type =%2  and group_index =0 ").arg(orderId).arg(mutexType));
    api.AddQueryModel(kLineModel);
    api.AddQueryFields(S("weekly_id"));
    QString msg;
    const bool ok = api.Query({&loaded, &weekdayLines}, msg);
    if (ok)
        splitGroups(mutexType, loaded, group1, group2, isGroup);
    else
        emptyTable(weekdayLines);
    for (TQMemTable *t : {&group1, &group2})
        if (t->Active() && t->IsEmpty())
            t->Close();
    return ok;
}
