/*
 * Turns an imported table of teacher groups or teachers into one batch of insert and update
 * commands. Both imports take the same path: load the stored records into a TTeacherStore, collect
 * what the rows ask for in memory, reserve ids for the new groups, then write the commands and
 * execute them. Reading, reserving and writing share one api object, so ResetRequest stands
 * between the last reservation and the first command. If loading or reserving fails, the outcome
 * comes back with its message before a command is added.
 */
#include "schooldata/lists/TeacherImports.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/util/NameText.h"
#include "core/util/Pinyin.h"
#include "core/util/StrUtils.h"
#include "coursedata/TableRows.h"
#include "schooldata/lists/ImportRows.h"

#include <QSet>
#include <QVector>

#include <optional>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const char *const kGroupModel = "course.teacher.group";
const char *const kTeacherModel = "course.teacher";

struct TRecord {
    int Id = 0;
    QString Name;
    int Group = 0; // teachers: the group's id (0 none), or -1 - index of a new group
    int Sequence = 0;
    bool New = false;
    // The order the import asks for. Without a value an existing group keeps its order and a new
    // one is stored with 0.
    std::optional<int> NewSequence;
};

// Joins both parts with the control character 0x1f so that they cannot run together: group 1 with
// name "2A" and group 12 with name "A" would otherwise both read "12A".
QString teacherKey(int group, const QString &name)
{
    return QString::number(group) + QChar(0x1f) + name;
}

// The project's groups and teachers, read in one request.
class TTeacherStore
{
public:
    bool Load(TRemoteApi &api, bool withTeachers, QString &msg)
    {
        TQMemTable groups, teachers;
        api.ClearQuery();
        api.AddQueryWhere(S("1=1 order by id"));
        api.AddQueryModel(S(kGroupModel));
        api.AddQueryFields(S("id,name,sequence"));
        // The result tables are listed in the order in which their queries are added: groups
        // first, then teachers.
        QList<TQMemTable *> tables{&groups};
        if (withTeachers) {
            api.AddQueryWhere(S("1=1 order by id"));
            api.AddQueryModel(S(kTeacherModel));
            api.AddQueryFields(S("id,name,teacher_group_id,sequence"));
            tables << &teachers;
        }
        if (!api.Query(tables, msg, false))
            return false;
        const TTableRows g(groups);
        const int gId = g.Col("id"), gName = g.Col("name"), gSeq = g.Col("sequence");
        for (int i = 0; i < g.Count(); ++i) {
            TRecord e;
            e.Id = g.Int(i, gId);
            e.Name = TrimControl(g.Text(i, gName));
            e.Sequence = g.Int(i, gSeq);
            Groups.append(e);
            // The index holds positions in Groups, so records may be appended later but not
            // removed or reordered.
            GroupIndex.Insert(e.Name, int(Groups.size()) - 1);
            StoredGroupIds.insert(e.Id);
        }
        const TTableRows t(teachers);
        const int tId = t.Col("id"), tName = t.Col("name"), tGroup = t.Col("teacher_group_id"),
                  tSeq = t.Col("sequence");
        for (int i = 0; i < t.Count(); ++i) {
            TRecord e;
            e.Id = t.Int(i, tId);
            e.Name = TrimControl(t.Text(i, tName));
            e.Group = t.Int(i, tGroup);
            e.Sequence = t.Int(i, tSeq);
            Teachers.append(e);
            // Teachers are indexed under the stored group id, with 0 for no group. ImportTeachers
            // has to look them up with an id of the same kind, not with a position in Groups.
            TeacherIndex.Insert(e.Name, int(Teachers.size()) - 1, e.Group);
        }
        return true;
    }

    // Index of the group of that name, added as new when missing.
    int Group(const QString &name)
    {
        const int at = GroupIndex.Value(name);
        if (at >= 0)
            return at;
        // The new record keeps Id 0 until ReserveGroupIds runs. Indexing it at once lets a later
        // row with the same name find it instead of adding the group twice.
        TRecord e;
        e.Name = name;
        e.New = true;
        Groups.append(e);
        GroupIndex.Insert(name, int(Groups.size()) - 1);
        return int(Groups.size()) - 1;
    }

    // Ids for the new groups, before any teacher points at them.
    bool ReserveGroupIds(TRemoteApi &api, QString &msg)
    {
        int count = 0;
        for (const TRecord &e : std::as_const(Groups))
            count += e.New ? 1 : 0;
        QList<int> ids;
        if (!ReserveImportIds(api, S(kGroupModel), count, StoredGroupIds, ids, msg))
            return false;
        // Ids are handed out in list order and stored groups are passed over. With stored A and
        // new B and C, count is 2, B takes the first id and C the second.
        int k = 0;
        for (TRecord &e : Groups)
            if (e.New)
                e.Id = ids.value(k++);
        return true;
    }

    // After Load, new groups are appended behind the stored ones; Teachers holds stored records
    // only.
    QVector<TRecord> Groups, Teachers;
    // Groups by name; teachers by name under their group's id.
    TNameIndex GroupIndex, TeacherIndex;
    QSet<int> StoredGroupIds;
};

// The new groups and the changed display orders, in one group of commands each.
void writeGroups(TRemoteApi &api, const TTeacherStore &store, TImportOutcome &out)
{
    // Walks the store and not the imported rows, so a group that was only named by a teacher row
    // is inserted as well. The ids must have been reserved by now, since AddInsert takes them from
    // the records.
    for (const TRecord &e : store.Groups) {
        if (e.New) {
            api.AddGroup(S(kGroupModel));
            api.AddInsert(e.Id);
            api.SetDataString(S("name"), e.Name);
            api.SetDataInt(S("sequence"), e.NewSequence.value_or(0));
            api.SetDataInt(S("active"), 1);
            ++out.Added;
        } else if (e.NewSequence && *e.NewSequence != e.Sequence) {
            // Reached only when the row gave an order that differs from the stored one. With 3
            // stored, a row with 5 writes an update; a row with 3 or with no value writes nothing
            // and is not counted.
            api.AddGroup(S(kGroupModel));
            api.AddUpdate(S(" id = %1 ").arg(e.Id), e.Id);
            api.SetDataInt(S("sequence"), *e.NewSequence);
            ++out.Updated;
        }
    }
}

} // namespace

TImportOutcome ImportTeacherGroups(TRemoteApi &api, const TQMemTable &table)
{
    TImportOutcome out;
    TTeacherStore store;
    if (!store.Load(api, false, out.Message))
        return out;
    const TImportRows rows(table);
    QSet<QString> asked;
    for (int i = 0; i < rows.Count(); ++i) {
        const QString name = rows.Name(i, "教研组名称", out.Skipped);
        if (name.isEmpty())
            continue;
        // The first row of a name wins: a later one is passed over even if it carries another
        // sequence.
        if (asked.contains(name))
            continue;
        asked.insert(name);
        // Group() may enlarge the vector. It runs as the argument of the subscript, so the element
        // is fetched only after that.
        store.Groups[store.Group(name)].NewSequence = rows.Int(i, "sequence");
    }
    if (!store.ReserveGroupIds(api, out.Message))
        return out;
    api.ResetRequest();
    writeGroups(api, store, out);
    // The flag tells whether a row with a name was found, not whether a command was written. A
    // table whose groups are all up to date still passes true.
    ExecuteImport(api, !asked.isEmpty(), out);
    return out;
}

TImportOutcome ImportTeachers(TRemoteApi &api, const TQMemTable &table)
{
    TImportOutcome out;
    TTeacherStore store;
    if (!store.Load(api, true, out.Message))
        return out;
    const TImportRows rows(table);
    // One teacher row, held back until the group ids are reserved. It keeps the group's position
    // because a new group has no id of its own yet.
    struct TWanted {
        QString Name;
        int Group; // index in store.Groups, -1 none
        std::optional<int> Sequence;
    };
    QVector<TWanted> wanted;
    QSet<QString> asked;
    for (int i = 0; i < rows.Count(); ++i) {
        const QString name = rows.Name(i, "教师姓名", out.Skipped);
        if (name.isEmpty())
            continue;
        const QString groupName = rows.Text(i, "teacher_group_name");
        const int group = groupName.isEmpty() ? -1 : store.Group(groupName);
        // The key uses the position in Groups. With ids, all new groups would still be 0 here, and
        // equal names in two of them would be taken for one teacher.
        const QString k = teacherKey(group, name);
        if (asked.contains(k))
            continue;
        asked.insert(k);
        wanted.append({name, group, rows.Int(i, "sequence")});
    }
    if (!store.ReserveGroupIds(api, out.Message))
        return out;
    api.ResetRequest();
    // The groups are written ahead of the teachers that carry their ids.
    writeGroups(api, store, out);
    for (const TWanted &w : std::as_const(wanted)) {
        // From here on the reserved ids are known, so the position can be turned into the id under
        // which TeacherIndex files its names.
        const int groupId = w.Group < 0 ? 0 : store.Groups[w.Group].Id;
        const int at = store.TeacherIndex.Value(w.Name, -1, groupId);
        if (at >= 0) {
            const TRecord &t = store.Teachers[at];
            if (!w.Sequence || *w.Sequence == t.Sequence)
                continue;
            api.AddGroup(S(kTeacherModel));
            api.AddUpdate(S(" id = %1 ").arg(t.Id), t.Id);
            api.SetDataInt(S("sequence"), *w.Sequence);
            ++out.Updated;
            continue;
        }
        api.AddGroup(S(kTeacherModel));
        // No id is given, unlike for a new group: nothing else in this request refers to the new
        // teacher.
        api.AddInsert();
        api.SetDataString(S("name"), w.Name);
        api.SetDataString(S("pycode"), GetPinyinInitials(w.Name));
        api.SetDataString(S("code"), QString());
        api.SetDataString(S("alias"), QString());
        api.SetDataInt(S("sequence"), w.Sequence.value_or(0));
        api.SetDataInt(S("teacher_group_id"), groupId);
        api.SetDataInt(S("active"), 1);
        ++out.Added;
    }
    ExecuteImport(api, !wanted.isEmpty(), out);
    return out;
}
