/*
 * Adds and updates courses and places in bulk, matching them to stored records by name. The three
 * entry points take the same path through TNamedWrite: Load reads the stored records, Carry
 * collects the values wanted for each name, and Write turns them into inserts and updates sent as
 * one request. Load has to come first, because Write tells new names from stored ones by the index
 * it fills. When Load fails, the entry point returns with its message and writes nothing.
 */
#include "schooldata/lists/CourseAndPlaceImports.h"

#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"
#include "core/util/NameText.h"
#include "core/util/Pinyin.h"
#include "core/util/StrUtils.h"
#include "coursedata/TableRows.h"
#include "schooldata/lists/ImportRows.h"

#include <QHash>
#include <QVariantHash>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A column rows may carry besides the name.
struct TColumn {
    const char *Field;
    bool Integer;
};

// Start values of a new record, after its name.
using TNewValues = std::function<void(TRemoteApi &api, const QString &name)>;

// The variant's own type picks the setter, so a number has to be put in as int; a 64-bit or
// floating value would go out as text.
void setValue(TRemoteApi &api, const QString &field, const QVariant &v)
{
    if (v.typeId() == QMetaType::Int)
        api.SetDataInt(field, v.toInt());
    else
        api.SetDataString(field, v.toString());
}

// The stored records of one model by name (a look-alike finds its record:
// TNameIndex), and what the rows ask of them; the first row of a name wins,
// later ones are left out.
class TNamedWrite
{
public:
    TNamedWrite(const char *model, const char *where, std::vector<TColumn> columns)
        : m_model(S(model)), m_where(S(where)), m_columns(std::move(columns))
    {
    }

    bool Load(TRemoteApi &api, QString &msg)
    {
        QString fields = S("id,name");
        for (const TColumn &c : m_columns)
            fields += QLatin1Char(',') + QLatin1String(c.Field);
        TQMemTable table;
        api.ClearQuery();
        api.AddQueryWhere(m_where);
        api.AddQueryModel(m_model);
        api.AddQueryFields(fields);
        if (!api.Query({&table}, msg, false))
            return false;
        const TTableRows r(table);
        const int cId = r.Col("id"), cName = r.Col("name");
        for (int i = 0; i < r.Count(); ++i) {
            const QString name = TrimControl(r.Text(i, cName));
            // Among stored records with matching names the first in query order is kept. The
            // callers order by id, so that is the one with the lowest id.
            if (m_index.Contains(name))
                continue;
            TStored e;
            e.Id = r.Int(i, cId);
            for (const TColumn &c : m_columns) {
                const int col = r.Col(c.Field);
                e.Values.insert(QLatin1String(c.Field),
                                c.Integer ? QVariant(r.Int(i, col)) : QVariant(r.Text(i, col)));
            }
            // The index holds the record's position in m_stored, so the size is taken before the
            // append: with 3 records stored, the new one is at 3.
            m_index.Insert(name, int(m_stored.size()));
            m_stored.append(e);
        }
        return true;
    }

    // False when the name came before in this write.
    bool Carry(const QString &name, const QVariantHash &values)
    {
        if (m_wanted.contains(name))
            return false;
        m_wanted.insert(name, values);
        // The hash has no order of its own; this list makes Write go through the names as they
        // came in.
        m_order << name;
        return true;
    }

    // One document: the new records, then the changed columns of stored ones.
    void Write(TRemoteApi &api, const TNewValues &start, TImportOutcome &out)
    {
        api.ResetRequest();
        if (m_order.isEmpty()) {
            // Nothing to write: the data layer says so.
            api.Execute(out.Message, true, false, false);
            return;
        }
        for (const QString &name : std::as_const(m_order)) {
            const QVariantHash &wanted = m_wanted[name];
            const int at = m_index.Value(name);
            if (at < 0) {
                api.AddGroup(m_model);
                api.AddInsert();
                api.SetDataString(S("name"), name);
                // Start values go first and the row's own values after them, so the later one has
                // to win: a course row with sequence 5 is first given 0, then 5.
                start(api, name);
                for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it)
                    setValue(api, it.key(), it.value());
                ++out.Added;
                continue;
            }
            const TStored *stored = &m_stored.at(at);
            QStringList changed;
            for (const TColumn &c : m_columns) {
                const QString f = QLatin1String(c.Field);
                // A column the row did not supply is not compared, so the stored value stays.
                if (!wanted.contains(f))
                    continue;
                const QVariant &was = stored->Values[f];
                const QVariant &now = wanted[f];
                // Integer columns are compared as numbers, the others as exact text, so a change
                // of letter case counts as a change.
                if (c.Integer ? was.toInt() != now.toInt() : was.toString() != now.toString())
                    changed << f;
            }
            // A record that already holds the wanted values gets no update and is not counted. The
            // name is not among the compared columns, so a record found through a look-alike keeps
            // its stored name.
            if (changed.isEmpty())
                continue;
            api.AddGroup(m_model);
            api.AddUpdate(S(" id = %1 ").arg(stored->Id), stored->Id);
            for (const QString &f : std::as_const(changed))
                setValue(api, f, wanted[f]);
            ++out.Updated;
        }
        ExecuteImport(api, true, out);
    }

private:
    // A stored record as Load read it: Values is keyed by field name and serves as the old side of
    // the comparison in Write.
    struct TStored {
        int Id = 0;
        QVariantHash Values;
    };
    QString m_model, m_where;
    std::vector<TColumn> m_columns;
    QVector<TStored> m_stored;
    // Leads from a name to its position in m_stored; an answer below 0 means the name is not
    // stored.
    TNameIndex m_index;
    QHash<QString, QVariantHash> m_wanted;
    QStringList m_order;
};

const char *const kCourseModel = "course.course";
// Only regular courses take part in the match. startCourse gives new ones the same
// is_public_course 0, so a later load finds them again.
const char *const kRegularCourses = " 1=1 and is_public_course=0 order by id";

void startCourse(TRemoteApi &api, const QString &name)
{
    for (const char *f : {"complete_name", "short_name", "alias", "code"})
        api.SetDataString(QLatin1String(f), QString());
    // Derived from the name on insert only; an update does not touch pycode.
    api.SetDataString(S("pycode"), GetPinyinInitials(name));
    api.SetDataInt(S("sequence"), 0);
    api.SetDataInt(S("is_public_course"), 0);
    api.SetDataInt(S("active"), 1);
}

} // namespace

TImportOutcome BatchAddCourses(TRemoteApi &api, const QStringList &lines)
{
    TImportOutcome out;
    // With no columns to compare, a stored name can never show a change, so this call only adds
    // courses.
    TNamedWrite courses(kCourseModel, kRegularCourses, {});
    if (!courses.Load(api, out.Message))
        return out;
    for (QString line : lines) {
        // Cleaning comes before the empty test, so a line with nothing left after it is dropped
        // silently. Repeated lines are dropped by Carry.
        line = CleanName(line);
        if (!line.isEmpty())
            courses.Carry(line, {});
    }
    courses.Write(api, &startCourse, out);
    return out;
}

TImportOutcome ImportCourses(TRemoteApi &api, const TQMemTable &table)
{
    TImportOutcome out;
    TNamedWrite courses(kCourseModel, kRegularCourses,
                        {{"complete_name", false}, {"short_name", false}, {"sequence", true}});
    if (!courses.Load(api, out.Message))
        return out;
    const TImportRows rows(table);
    for (int i = 0; i < rows.Count(); ++i) {
        const QString name = rows.Name(i, "课程名称", out.Skipped);
        if (name.isEmpty())
            continue;
        QVariantHash values;
        for (const char *f : {"complete_name", "short_name"}) {
            // A blank cell is not carried: it leaves the text of a stored course alone, and a new
            // course keeps the empty start value.
            const QString text = rows.Text(i, f);
            if (!text.isEmpty())
                values.insert(QLatin1String(f), text);
        }
        // Without a number in the row, sequence is left out, so a stored course keeps its place
        // and a new one gets 0.
        if (const auto sequence = rows.Int(i, "sequence"))
            values.insert(S("sequence"), *sequence);
        courses.Carry(name, values);
    }
    courses.Write(api, &startCourse, out);
    return out;
}

TImportOutcome ImportPlaces(TRemoteApi &api, const TQMemTable &table)
{
    TImportOutcome out;
    TNamedWrite places("course.place", " 1=1 order by id", {{"class_max_count", true}, {"sequence", true}});
    if (!places.Load(api, out.Message))
        return out;
    const TImportRows rows(table);
    for (int i = 0; i < rows.Count(); ++i) {
        const QString name = rows.Name(i, "场地名称", out.Skipped);
        if (name.isEmpty())
            continue;
        const auto capacity = rows.Int(i, "class_max_count");
        // A row without a capacity passes. 0 and 100 are both accepted, while -1 or 101 drops the
        // whole row, its sequence included. As Carry is not reached then, a later row of the same
        // name can still be taken.
        if (capacity && (*capacity < 0 || *capacity > 100)) {
            out.Skipped << ImportRowText(i, S("场地[%1]的班级容量[%2]不是0到100之间的整数，已跳过")
                                                .arg(name, rows.Text(i, "class_max_count")));
            continue;
        }
        QVariantHash values;
        if (capacity)
            values.insert(S("class_max_count"), *capacity);
        if (const auto sequence = rows.Int(i, "sequence"))
            values.insert(S("sequence"), *sequence);
        places.Carry(name, values);
    }
    // The start values apply to new places only; a capacity or sequence from the row is set after
    // them.
    places.Write(
        api,
        [](TRemoteApi &a, const QString &) {
            a.SetDataString(S("alias"), QString());
            a.SetDataString(S("code"), QString());
            a.SetDataInt(S("class_max_count"), 0);
            a.SetDataInt(S("sequence"), 0);
            a.SetDataInt(S("active"), 1);
        },
        out);
    return out;
}
