/*
 * Stores named import and export formats, each as a head row with detail rows that point to it
 * through formatid. The two namespaces share the helpers above them, which get the connection,
 * list heads of a format type, find a head by name and delete a head with its details. Both Save
 * functions take the same path: reuse the head of that type and name or insert one, clear its old
 * details, then insert the new ones in order. The reading functions sort so that this order comes
 * back.
 */
#include "shell/exchange/ExchangeFormats.h"

#include "core/db/LocalSQL.h"
#include "core/db/UniConnection.h"

namespace
{

const QString kConfig = QStringLiteral("asConfig");

// Sets msg itself when there is no connection, so callers can simply return false.
TUniConnection *Config(QString &msg)
{
    TUniConnection *con = GetLocalConnection(kConfig);
    if (!con)
        msg = QStringLiteral("配置数据库未打开");
    return con;
}

// A value without a name, for the positional ? marks used here. The order of the values in the
// list must therefore follow the order of the marks.
TSqlParam P(const QVariant &v)
{
    TSqlParam p;
    p.Value = v;
    return p;
}

// Runs `work` inside one transaction; rolled back when it answers false.
template <class F> bool InTransaction(TUniConnection &con, QString &msg, F work)
{
    TUniConnection::Guard hold(con);
    if (!con.StartTransaction(&msg))
        return false;
    // msg is not set here on failure: the work has to fill it through its own Exec calls.
    if (!work()) {
        con.Rollback();
        return false;
    }
    return con.Commit(&msg);
}

// withColumns may be true only for a table that has mcolnum; otherwise columnCount is reported as
// 0. The table name is put in with arg because SQL cannot bind a table name, while the format type
// is bound.
bool ListOf(const QString &table, bool withColumns, const QString &formatType, QList<TSavedFormat> &out,
            QString &msg)
{
    out.clear();
    TUniConnection *con = Config(msg);
    if (!con)
        return false;
    TSqlRows rows;
    const QString sql =
        withColumns
            ? QStringLiteral("select id,formatname,mcolnum from %1 where formattype=? order by id").arg(table)
            : QStringLiteral("select id,formatname from %1 where formattype=? order by id").arg(table);
    if (!con->QueryRows(sql, rows, &msg, {P(formatType)}))
        return false;
    for (const QVariantList &r : rows.Rows) {
        TSavedFormat f;
        f.id = r.value(0).toInt();
        f.name = r.value(1).toString();
        f.columnCount = withColumns ? r.value(2).toInt() : 0;
        out << f;
    }
    return true;
}

bool DeleteOf(const QString &head, const QString &detail, int formatId, QString &msg)
{
    TUniConnection *con = Config(msg);
    if (!con)
        return false;
    // The && stops at the first failing delete and the false answer rolls back, so head and
    // details disappear together or not at all.
    return InTransaction(*con, msg, [&]() {
        return con->Exec(QStringLiteral("delete from %1 where id=?").arg(head), &msg, {P(formatId)}) &&
               con->Exec(QStringLiteral("delete from %1 where formatid=?").arg(detail), &msg, {P(formatId)});
    });
}

// The id of the list's format of that name, 0 when none.
int FindFormat(TUniConnection &con, const QString &table, const QString &formatType, const QString &name)
{
    // With several heads of the same type and name the lowest id wins, so repeated saves keep
    // replacing the same one.
    TSqlRows rows;
    if (!con.QueryRows(
            QStringLiteral("select id from %1 where formattype=? and formatname=? order by id limit 1")
                .arg(table),
            rows, nullptr, {P(formatType), P(name)}))
        return 0;
    return rows.Rows.isEmpty() ? 0 : rows.Rows.first().value(0).toInt();
}

} // namespace

namespace ImportFormatStore
{

bool List(const QString &formatType, QList<TSavedFormat> &out, QString &msg)
{
    return ListOf(QStringLiteral("xlsformatinfo"), true, formatType, out, msg);
}

// Entry i of the result belongs to sheet column i + 1, because Save writes colindex from 1 without
// gaps. Stored positions 2, 0, 5 mean that the second column has no field assigned.
bool Matches(int formatId, QList<int> &matchPos, QString &msg)
{
    matchPos.clear();
    TUniConnection *con = Config(msg);
    if (!con)
        return false;
    TSqlRows rows;
    if (!con->QueryRows(
            QStringLiteral("select matchpos from xlsmatchinfo where formatid=? and doctype=1 order by "
                           "colindex,id"),
            rows, &msg, {P(formatId)}))
        return false;
    for (const QVariantList &r : rows.Rows)
        matchPos << r.value(0).toInt();
    return true;
}

// mcolnum receives the number of all sheet columns, unassigned ones included, so that a later load
// can compare it with the sheet. id is set inside the transaction and is meaningful only when the
// function returns true.
bool Save(const QString &formatType, const QString &name, const QList<int> &matchPos, int &id, QString &msg)
{
    TUniConnection *con = Config(msg);
    if (!con)
        return false;
    return InTransaction(*con, msg, [&]() {
        id = FindFormat(*con, QStringLiteral("xlsformatinfo"), formatType, name);
        if (id > 0) {
            // The head keeps its id and only its column count is refreshed. Without the delete,
            // Matches would return the old and new assignments mixed together.
            if (!con->Exec(QStringLiteral("update xlsformatinfo set mcolnum=? where id=?"), &msg,
                           {P(int(matchPos.size())), P(id)}) ||
                !con->Exec(QStringLiteral("delete from xlsmatchinfo where formatid=?"), &msg, {P(id)}))
                return false;
        } else {
            if (!con->Exec(
                    QStringLiteral("insert into xlsformatinfo(formattype,formatname,mcolnum) values(?,?,?)"),
                    &msg, {P(formatType), P(name), P(int(matchPos.size()))}))
                return false;
            // Must be read before the detail inserts below, as each insert changes the last row
            // id.
            id = int(con->LastInsertRowId());
        }
        for (int c = 0; c < matchPos.size(); ++c) {
            if (!con->Exec(QStringLiteral("insert into xlsmatchinfo(formatid,doctype,colindex,matchpos) "
                                          "values(?,1,?,?)"),
                           &msg, {P(id), P(c + 1), P(matchPos.at(c))}))
                return false;
        }
        return true;
    });
}

bool Delete(int formatId, QString &msg)
{
    return DeleteOf(QStringLiteral("xlsformatinfo"), QStringLiteral("xlsmatchinfo"), formatId, msg);
}

} // namespace ImportFormatStore

namespace ExportSelectionStore
{

bool List(const QString &formatType, QList<TSavedFormat> &out, QString &msg)
{
    return ListOf(QStringLiteral("exportformatinfo"), false, formatType, out, msg);
}

// The selection has no position column in this query; sorting by id gives the fields back in the
// order in which Save inserted them.
bool Fields(int formatId, QStringList &fieldNames, QString &msg)
{
    fieldNames.clear();
    TUniConnection *con = Config(msg);
    if (!con)
        return false;
    TSqlRows rows;
    if (!con->QueryRows(
            QStringLiteral("select fieldname from exportselectedinfo where formatid=? order by id"), rows,
            &msg, {P(formatId)}))
        return false;
    for (const QVariantList &r : rows.Rows)
        fieldNames << r.value(0).toString();
    return true;
}

// Works like the import Save, but the head holds no column count, so an existing head stays
// untouched and only its fields are replaced. An empty fieldNames leaves a format without fields.
bool Save(const QString &formatType, const QString &name, const QStringList &fieldNames, int &id,
          QString &msg)
{
    TUniConnection *con = Config(msg);
    if (!con)
        return false;
    return InTransaction(*con, msg, [&]() {
        id = FindFormat(*con, QStringLiteral("exportformatinfo"), formatType, name);
        if (id > 0) {
            if (!con->Exec(QStringLiteral("delete from exportselectedinfo where formatid=?"), &msg, {P(id)}))
                return false;
        } else {
            if (!con->Exec(QStringLiteral("insert into exportformatinfo(formattype,formatname) values(?,?)"),
                           &msg, {P(formatType), P(name)}))
                return false;
            id = int(con->LastInsertRowId());
        }
        // The order of this loop is the order that Fields returns later.
        for (const QString &f : fieldNames) {
            if (!con->Exec(QStringLiteral("insert into exportselectedinfo(formatid,fieldname) values(?,?)"),
                           &msg, {P(id), P(f)}))
                return false;
        }
        return true;
    });
}

bool Delete(int formatId, QString &msg)
{
    return DeleteOf(QStringLiteral("exportformatinfo"), QStringLiteral("exportselectedinfo"), formatId, msg);
}

} // namespace ExportSelectionStore
