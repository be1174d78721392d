/*
 * Fills the catalogue of one connection slot from the rows of ir_model and ir_model_fields.
 * LoadModelTables refreshes the sequence cache, finds or creates the slot's TModelTables, groups
 * the field rows by model, notes which joined keys are unique and then stores one entry per model
 * plus its custom views. A model's main entry carries a recipe, the inputs of its view, instead of
 * finished SQL. The recipes share one set of field tables and one map of unique keys, so both must
 * be complete before the first entry is stored. The id counters are reloaded last, whatever the
 * outcome.
 */
#include "core/model/ModelCatalogue.h"

#include "core/db/CustomDB.h"
#include "core/model/CustomSqlCheck.h"
#include "core/model/ModelTables.h"
#include "core/model/SqlViewBuilder.h"
#include "core/model/SysID.h"
#include "core/util/StrUtils.h"

#include <QDebug>
#include <QSet>

#include <cstring>
#include <utility>
#include <vector>

namespace
{

// Column access by name on plain query rows.
class RowReader
{
public:
    // Keeps a reference to the rows, so the TSqlRows must outlive the reader.
    explicit RowReader(const TSqlRows &rows) : m_rows(rows) {}
    QString text(const QVariantList &row, const char *column) const
    {
        // A column that the query did not return reads as an empty text here and as 0 in number(),
        // without an error.
        const int i = index(column);
        return i < 0 ? QString() : row.value(i).toString();
    }
    qint64 number(const QVariantList &row, const char *column) const
    {
        const int i = index(column);
        return i < 0 ? 0 : row.value(i).toLongLong();
    }

private:
    // Looked up once per column name: the catalogue reads a handful of
    // columns of every one of its rows.
    int index(const char *column) const
    {
        // Names are compared by content, so equal literals at different addresses share one entry.
        // The pointer itself is stored, so callers must pass text that lives as long as the
        // reader, as string literals do.
        for (const auto &[name, at] : m_known)
            if (std::strcmp(name, column) == 0)
                return at;
        const int at = SqlColumnIndex(m_rows.Columns, QString::fromLatin1(column));
        m_known.emplace_back(column, at);
        return at;
    }
    const TSqlRows &m_rows;
    mutable std::vector<std::pair<const char *, int>> m_known;
};

TModelFieldRow fieldRowOf(const RowReader &f, const QVariantList &row)
{
    TModelFieldRow r;
    r.name = f.text(row, "name");
    r.relation = f.text(row, "relation");
    r.relation_field = f.text(row, "relation_field");
    r.display_name = f.text(row, "display_name");
    r.display_alias = f.text(row, "display_alias");
    r.domain = f.text(row, "domain");
    r.stop = int(f.number(row, "stop"));
    return r;
}

// The custom views "<model>.1" to "<model>.3" of one catalogue row.
void addCustomViews(TModelTables &tables, const QString &model, const QString &table, const QString &pk,
                    const QString customSql[3], const QString &dialect)
{
    for (int n = 1; n <= 3; ++n) {
        const QString &lowered = customSql[n - 1];
        if (lowered.isEmpty() || !lowered.contains(QLatin1String("select")))
            continue;
        // A view text is put inside reads: a foreign file must not smuggle
        // statements of its own in with it.
        if (!IsSingleQueryText(lowered)) {
            qWarning().noquote()
                << QStringLiteral("模型[%1]的自定义视图%2不是一条查询语句，已忽略").arg(model).arg(n);
            continue;
        }
        const QString sql = FixSQLDialect(lowered, dialect);
        // For model "school.class" and n = 2 the entry is stored as "school.class.2" and its view
        // text ends in "as v_school_class_2".
        const QString key = QStringLiteral("%1.%2").arg(model).arg(n);
        TTableInfo info;
        info.TableName = table;
        info.PKName = pk;
        info.ViewSQL = QStringLiteral("(%1) as v_%2_%3").arg(sql, table).arg(n);
        info.Name = key;
        tables.Put(key, info);
    }
}

// Which joined keys are unique in their tables: a key that is the table's
// row id, in a table with no automatic index (a key of several columns, or a
// unique constraint, brings one). Asked once per table and key.
class TUniqueKeys
{
public:
    explicit TUniqueKeys(TCustomDB &db) : m_connection(db.GetConnection())
    {
        TSqlRows rows;
        QString msg;
        if (!m_connection ||
            !db.QueryRows(QStringLiteral("select tbl_name from sqlite_schema where type='index' and "
                                         "substr(name,1,17)='sqlite_autoindex_'"),
                          rows, msg)) {
            // Without a connection or the list of indexes nothing can be proved, so the null
            // pointer makes Unique answer false for each key.
            m_connection = nullptr;
            return;
        }
        for (const QVariantList &row : std::as_const(rows.Rows))
            m_indexed.insert(AsciiLower(row.value(0).toString()));
    }
    bool Unique(const QString &table, const QString &key)
    {
        if (!m_connection)
            return false;
        const QString name = AsciiLower(table) + QLatin1Char('.') + AsciiLower(key);
        const auto known = m_known.constFind(name);
        if (known != m_known.cend())
            return *known;
        // The index test covers the whole table: one automatic index anywhere on it gives false,
        // even when key is its row id.
        const bool unique = !m_indexed.contains(AsciiLower(table)) && m_connection->IsRowidColumn(table, key);
        m_known.insert(name, unique);
        return unique;
    }

private:
    TUniConnection *m_connection;
    QSet<QString> m_indexed;
    QHash<QString, bool> m_known;
};

} // namespace

void ReloadSequenceCache(TCustomDB &db, int slot, const QDate &today)
{
    QString msg;
    TSqlRows a;
    // A failed query only leaves its rows out: the message is dropped and the second query still
    // runs.
    if (db.QueryRows(QStringLiteral("select id,number_next from ir_sequence;"), a, msg)) {
        const RowReader r(a);
        for (const QVariantList &row : std::as_const(a.Rows)) {
            // Sequence 5 of slot 1 gets the key "ir_sequence-5-1"; the slot number keeps equal ids
            // of different connections apart.
            SequenceCache().AddIfAbsent(
                QStringLiteral("ir_sequence-%1-%2").arg(r.number(row, "id")).arg(slot),
                int(r.number(row, "number_next")));
        }
    }
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    TSqlRows b;
    if (db.QueryRows(QStringLiteral("select id,number_next from ir_sequence_date_range  where  "
                                    "date_from >= '%1' and date_to <= '%2' ;")
                         .arg(day, day + QStringLiteral(" 23:59:59")),
                     b, msg)) {
        const RowReader r(b);
        for (const QVariantList &row : std::as_const(b.Rows)) {
            SequenceCache().AddIfAbsent(
                QStringLiteral("ir_sequence_date_range-%1-%2").arg(r.number(row, "id")).arg(slot),
                int(r.number(row, "number_next")));
        }
    }
}

bool LoadModelTables(TCustomDB &db, int slot, QString *msg)
{
    const QString key = ModelTablesKey(slot);
    ReloadSequenceCache(db, slot);

    // A reload fills the object already in the map, so its holders see the new entries; nothing
    // here removes the entry of a model that has left ir_model.
    std::shared_ptr<TModelTables> tables = TMapTools::Get<TModelTables>(key);
    if (!tables) {
        // Two loads of one slot at once still end with one catalogue.
        tables = std::dynamic_pointer_cast<TModelTables>(
            TMapTools::PutIfAbsent(key, std::make_shared<TModelTables>()));
        if (!tables) {
            // The name holds an object of another kind: replace it.
            tables = std::make_shared<TModelTables>();
            TMapTools::PutObject(key, tables);
        }
    }

    bool ok = false;
    QString error;
    TSqlRows m;
    if (db.QueryRows(QStringLiteral("select id,model,pkname,name,fields,joins,custom_sql1,custom_sql2,"
                                    "custom_sql3,lastid from ir_model "),
                     m, error)) {
        // From here only a view error can turn the result to false. When ir_model_fields cannot be
        // read or is empty, no entry is stored, yet the load counts as done and fieldsError is
        // dropped.
        ok = true;
        TSqlRows f;
        QString fieldsError;
        if (!m.Rows.isEmpty() &&
            db.QueryRows(QStringLiteral("select id,model,name,model_id,relation,relation_field,domain,"
                                        "display_name,display_alias,stop from ir_model_fields;"),
                         f, fieldsError) &&
            !f.Rows.isEmpty()) {
            const RowReader mr(m);
            const RowReader fr(f);

            // Field rows per ir_model.id, in the order the query returned them.
            QHash<qint64, TModelFieldRows> byModelId;
            // Grouped by the id of the owning model, not by its name; value() later gives an empty
            // list for a model without fields.
            for (const QVariantList &row : std::as_const(f.Rows))
                byModelId[fr.number(row, "model_id")].append(fieldRowOf(fr, row));

            TModelFieldTables modelFieldTables;
            for (const QVariantList &row : std::as_const(m.Rows)) {
                // Of several models whose names differ only in case or outer blanks the first row
                // wins: " School.Class" and "school.class" share the key "school.class".
                const QString k = AsciiLower(mr.text(row, "model").trimmed());
                if (!modelFieldTables.contains(k))
                    modelFieldTables.insert(k, byModelId.value(mr.number(row, "id")));
            }

            // The dialect set on db goes first; the provider's name stands in only when that is
            // empty.
            QString dialect = AsciiLower(db.Dialect);
            if (dialect.isEmpty() && db.GetConnection())
                dialect = AsciiLower(db.GetConnection()->ProviderName());

            // Whether each key a relation field may join on is unique.
            TUniqueKeys keys(db);
            auto unique = std::make_shared<QHash<QString, bool>>();
            for (const QVariantList &row : std::as_const(f.Rows)) {
                const QString relation = fr.text(row, "relation");
                // A relation of no or one character counts as none.
                if (relation.size() < 2)
                    continue;
                const QString fieldKey = AsciiLower(fr.text(row, "relation_field"));
                const QString key = fieldKey.isEmpty() ? QStringLiteral("id") : fieldKey;
                // The name is entered both as written and trimmed, so either spelling can be
                // looked up. Relation "school.class" without a relation_field gives
                // "school_class.id"; with no blanks around it, the second round finds that entry
                // already there.
                for (const QString &t : {relation, relation.trimmed()}) {
                    const QString table = AsciiLower(QString(t).replace(QLatin1Char('.'), QLatin1Char('_')));
                    const QString name = table + QLatin1Char('.') + key;
                    if (!unique->contains(name))
                        unique->insert(name, keys.Unique(table, key));
                }
            }
            // Moved into a const object once complete: the recipes hold it by shared pointer, so
            // it outlives this call and cannot change under them.
            auto fieldTables = std::make_shared<const TModelFieldTables>(std::move(modelFieldTables));
            try {
                for (const QVariantList &row : std::as_const(m.Rows)) {
                    const QString model = mr.text(row, "model");
                    // Only dots are replaced, so "School.class" becomes "School_class" with its
                    // letter case kept.
                    const QString table = QString(model).replace(QLatin1Char('.'), QLatin1Char('_'));
                    const QString customSql[3] = {NormaliseCustomSQL(mr.text(row, "custom_sql1")),
                                                  NormaliseCustomSQL(mr.text(row, "custom_sql2")),
                                                  NormaliseCustomSQL(mr.text(row, "custom_sql3"))};
                    QString pk = mr.text(row, "pkname");
                    if (pk.isEmpty())
                        pk = QStringLiteral("id");

                    auto recipe = std::make_shared<TViewRecipe>();
                    // The model's own rows are fetched by id, so two models of the same name keep
                    // their own fields here, although FieldTables holds only the first.
                    recipe->Rows = byModelId.value(mr.number(row, "id"));
                    // A chain of relations that comes back on itself fails the
                    // load here, as building the view would.
                    CheckViewCycles(recipe->Rows, *fieldTables, model);
                    recipe->FieldTables = fieldTables;
                    recipe->Model = model;
                    recipe->Fields = mr.text(row, "fields");
                    recipe->Joins = mr.text(row, "joins");
                    recipe->Dialect = dialect;
                    recipe->UniqueKeys = unique;
                    TTableInfo info;
                    info.TableName = table;
                    info.PKName = pk;
                    info.Name = mr.text(row, "name");
                    info.Recipe = std::move(recipe);
                    tables->Put(model, info);

                    addCustomViews(*tables, model, table, pk, customSql, dialect);
                }
            } catch (const EViewBuildError &e) {
                // The exception leaves the loop, so the models after the failing one are not
                // loaded, even if nothing is wrong with them; entries they have from an earlier
                // load stay.
                ok = false;
                error = e.message();
            }
        }
    }

    // Always, also after an error: the slot's id counters follow the catalogue.
    SysID().ReloadAll(db, slot);

    // Cleared on success, so that a message of an earlier call does not remain.
    if (msg)
        *msg = ok ? QString() : error;
    return ok;
}

bool InitModelMetadata(TUniConnection *connection, int slot, QString *msg)
{
    // msg is left as it was on this path, so a caller must not expect a reason in it.
    if (!connection || !connection->Connected())
        return false;
    TCustomDB db(connection);
    return LoadModelTables(db, slot, msg);
}
