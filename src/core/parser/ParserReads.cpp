// The read states of the command processor: rows of a model, query groups,
// a complete select and one page of rows with the total.
#include "core/parser/MainClientParser.h"

#include "core/api/QMsgPack.h"
#include "core/data/QMemTable.h"
#include "core/db/SqlIdent.h"
#include "core/model/ModelTables.h"
#include "core/util/StrUtils.h"

#include <QMap>

namespace
{

// Turns read requests into select statements and stores the rows as bytes in "__result.data",
// either of the response or of a group inside it. For a model read, ReadSource supplies what to
// select from, refusalOf turns down unknown models and malformed names, and selectText or
// BuildPageSQL then writes the statement. Rows normally pass through AnswerSQLRows; when a group
// names "cmd.caclmodel" they are first opened in a memory table, because FillAttributeText has to
// edit them before they are stored. Query handles numbered groups with a result for each, and
// GetPageData adds the total row count.
const QString kData = QStringLiteral("__result.data");
const QString kResult = QStringLiteral("__result.result");
const QString kMsg = QStringLiteral("__result.msg");

QString selectText(const QString &columns, const QString &source, const QString &where)
{
    // The word "where" is always written, so the condition must not be empty; GetPageData passes
    // "1=1" for that reason. The three texts are filled in by one arg call, which leaves a
    // condition such as "name like '%1%'" as it is, where chained calls would replace its %1.
    return QStringLiteral("SELECT %1 FROM %2 where %3;").arg(columns, source, where);
}

// "@customsql=X@@rest": X replaces "@customsql" in the source, the marker
// pair becomes " 1=1 " in the condition.
void applyCustomSql(QString &source, QString &condition)
{
    static const QString mark = QStringLiteral("@customsql=");
    const int at = condition.indexOf(mark);
    // Both the value in the condition and its place in the source are needed; if one is absent,
    // both texts stay unchanged.
    if (at < 0 || !source.contains(QStringLiteral("@customsql")))
        return;
    const int start = at + mark.size();
    const int end = condition.indexOf(QStringLiteral("@@"), start);
    const QString x = end < 0 ? condition.mid(start) : condition.mid(start, end - start);
    // With source "(select * from a where @customsql) t" and condition "@customsql=b=1@@ and c=2",
    // the source becomes "(select * from a where b=1) t" and the condition " 1=1  and c=2". The
    // 1=1 keeps the following "and" valid.
    source.replace(QStringLiteral("@customsql"), x);
    condition.replace(mark + x + QStringLiteral("@@"), QStringLiteral(" 1=1 "));
}

// Rows of a select stored under the node; a group naming "cmd.caclmodel"
// gets its attribute text column filled first.
bool answerRows(TMainClientParser &p, TQMsgPack &node, const QString &sql, const TQMsgPack &group,
                QString &msg)
{
    // Without an attribute model the rows need no editing and go straight from the database into
    // bytes.
    if (!group.Exists(QStringLiteral("cmd.caclmodel")))
        return p.AnswerSQLRows(node, sql, msg);
    TQMemTable table;
    if (!p.DB.OpenSQL(table, sql, msg))
        return false;
    // The text must be filled in before the table is stored, since the stored bytes do not follow
    // later edits.
    p.FillAttributeText(table, group);
    p.AnswerTableRows(node, table);
    return true;
}

// Names that reach a read's text: the model must be known, column lists and
// key columns well formed. Empty when they are; else the refusal.
QString refusalOf(const QString &model, const QString &source, const QString &columns = QString(),
                  const QStringList &names = {})
{
    // An empty source is how callers report a model that ReadSource does not know.
    if (source.isEmpty())
        return TMainClientParser::UnknownModelText(model);
    // A null list means the caller has no columns to check; a list that is empty but not null is
    // still checked.
    if (!columns.isNull() && !IsSqlColumnList(columns))
        return QStringLiteral("字段列表[%1]不合法，操作被拒绝").arg(columns);
    for (const QString &n : names)
        if (!IsSqlColumnName(n))
            return QStringLiteral("字段名[%1]不合法，操作被拒绝").arg(n);
    return QString();
}

} // namespace

bool TMainClientParser::AnswerSQLRows(TQMsgPack &node, const QString &sql, QString &msg)
{
    // Success below also requires an empty msg, so text left over from the caller must not survive
    // into this call.
    msg.clear();
    QByteArray bytes;
    bool ok = false;
    if (!DB.GetConnection())
        msg = QStringLiteral("数据库未连接[%1]").arg(sql);
    else if (sql.trimmed().isEmpty())
        msg = QStringLiteral("SQL为空");
    else
        ok = DB.OpenSQLToStream(sql, bytes, msg) && msg.isEmpty();
    // Callers may rely on a False always coming with a text, even when the database gave none.
    if (!ok && msg.isEmpty())
        msg = QStringLiteral("查询失败[%1]").arg(sql);
    // The data field is written on failure too, as empty bytes, so rows of a failed select are not
    // left in the node.
    node.SetBytes(kData, ok ? bytes : QByteArray());
    return ok;
}

void TMainClientParser::AnswerTableRows(TQMsgPack &node, TQMemTable &table)
{
    // The same field AnswerSQLRows fills, so the reader finds the rows in one place on both
    // routes.
    node.SetBytes(kData, table.SaveToBytes());
}

void TMainClientParser::GetData(TQMsgPack &request, TQMsgPack &response)
{
    try {
        const QString model = request.AsString(QStringLiteral("cmd.modelname"));
        const QString source = ReadSource(model);
        const QString fields = request.AsString(QStringLiteral("cmd.fieldsname"));
        // The check comes before any SQL is composed; past it msg is empty and is reused for the
        // outcome of the select.
        QString msg = refusalOf(model, source, fields);
        if (!msg.isEmpty()) {
            response.SetResult(false, msg);
            return;
        }
        const QString sql = selectText(fields, source, request.AsString(QStringLiteral("cmd.wheresql")));
        const bool ok = AnswerSQLRows(response, sql, msg);
        response.SetResult(ok, msg);
    } catch (const std::exception &e) {
        response.Clear();
        response.SetResult(false, QString::fromUtf8(e.what()));
    }
}

void TMainClientParser::FetchData(TQMsgPack &request, TQMsgPack &response)
{
    try {
        QString msg;
        // A failed select answers False: the client must not take empty rows
        // for the answer.
        const bool ok = AnswerSQLRows(response, request.AsString(QStringLiteral("cmd.SQL")), msg);
        response.SetResult(ok, msg);
    } catch (const std::exception &e) {
        response.Clear();
        response.SetResult(false, QString::fromUtf8(e.what()));
    }
}

QString TMainClientParser::BuildSubModelWhere(const QString &model, const QString &condition,
                                              const QString &subrelationid, const QString &relationid)
{
    // Builds the condition that ties sub rows to the parent rows matched by the given condition.
    // With relationid "id", subrelationid "order_id" and parents 3 and 7 it returns "order_id=3 or
    // order_id=7". With no matching parent it returns an empty text, and Query then runs no sub
    // select.
    TQMemTable rows;
    QString msg;
    const QString source = ReadSource(model, false);
    if (!refusalOf(model, source, QString(), {relationid, subrelationid}).isEmpty())
        return QString();
    if (!DB.OpenSQL(rows, selectText(relationid, source, condition), msg))
        return QString();
    // Only one column was selected, so if it cannot be found under its name, the first field is
    // the one wanted.
    TField *f = rows.FindField(relationid.trimmed());
    if (!f && rows.FieldCount() > 0)
        f = rows.Field(0);
    if (!f)
        return QString();
    QString where;
    // Key values are written as integers without quotes. A value that occurs twice repeats its
    // term, which does not change the rows matched.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        where += (where.isEmpty() ? QStringLiteral("%1=%2") : QStringLiteral(" or %1=%2"))
                     .arg(subrelationid)
                     .arg(f->AsInteger());
    }
    return where;
}

void TMainClientParser::FillAttributeText(TQMemTable &table, const TQMsgPack &group)
{
    // Writes the attributes of each row into one text column of the table. If key 5 has the
    // attribute rows Color/Red and Size/L, rows with key 5 get "Color:Red,Size:L". The column must
    // already be part of the select, since no field is added here.
    const QString caclmodel = group.AsString(QStringLiteral("cmd.caclmodel"));
    const QString caclkey = group.AsString(QStringLiteral("cmd.caclkey"));
    const QString modelkey = group.AsString(QStringLiteral("cmd.modelkey"));
    const QString modelfield = group.AsString(QStringLiteral("cmd.modelfield"));
    TField *keyField = table.FindField(modelkey);
    TField *textField = table.FindField(modelfield);
    // Without both fields there is nothing to match on or write to; the rows are then answered as
    // they were read.
    if (!keyField || !textField)
        return;
    const QString source = ReadSource(caclmodel, false);
    if (!refusalOf(caclmodel, source, QString(), {caclkey}).isEmpty())
        return;

    // One entry per distinct key, so rows sharing a key put it into the select only once.
    QMap<qint64, QString> texts;
    for (table.First(); !table.Eof(); table.Next())
        texts.insert(keyField->AsLargeInt(), QString());
    table.First();
    if (texts.isEmpty())
        return;

    QStringList terms;
    // All keys go into a single select, for example "id=5 or id=9", instead of one select per row.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        terms << QStringLiteral("%1=%2").arg(caclkey).arg(it.key());
    TQMemTable attrs;
    QString msg;
    if (!DB.OpenSQL(attrs, selectText(QStringLiteral("*"), source, terms.join(QStringLiteral(" or "))), msg))
        return;
    TField *ak = attrs.FindField(caclkey);
    TField *an = attrs.FindField(QStringLiteral("attribute_name"));
    TField *av = attrs.FindField(QStringLiteral("attribute_value_name"));
    if (!ak || !an || !av)
        return;
    // The select has no order, so the pairs of one key stand in the order the database returns
    // them.
    for (attrs.First(); !attrs.Eof(); attrs.Next()) {
        const auto it = texts.find(ak->AsLargeInt());
        if (it == texts.end())
            continue;
        const QString pair = an->AsString() + QLatin1Char(':') + av->AsString();
        *it = it->isEmpty() ? pair : *it + QLatin1Char(',') + pair;
    }
    // The second pass writes the collected texts back. Rows with the same key get the same text,
    // and a key without attributes gets an empty one, replacing what the select had put there.
    for (table.First(); !table.Eof(); table.Next()) {
        const auto it = texts.constFind(keyField->AsLargeInt());
        if (it == texts.cend())
            continue;
        table.Edit();
        textField->SetAsString(*it);
        table.Post();
    }
    // The loop ends past the last row; the cursor goes back so that the caller gets the table at
    // its start.
    table.First();
}

void TMainClientParser::Query(TQMsgPack &request, TQMsgPack &response)
{
    // Declared outside the try so that the handler at the end can name the model being read when
    // the exception came.
    QString model;
    try {
        const int n = request.AsInteger(QStringLiteral("TotalGroup"));
        QStringList failures;
        // Groups are numbered from 1, and the answer to a group goes under the same name in the
        // response. A total of 0 runs nothing and answers True.
        for (int i = 1; i <= n; ++i) {
            const QString name = QStringLiteral("Group%1").arg(i);
            TQMsgPack *g = request.ForcePath(name);
            TQMsgPack *a = response.ForcePath(name);
            QString sql;
            bool subModel = false;
            // Turned off when there is no statement to run. The group's result then depends on the
            // refusal alone, so a sub model without parent rows succeeds and carries no data.
            bool ranSelect = true;
            model = g->AsString(QStringLiteral("cmd.modelname"));
            const QString fields = g->Exists(QStringLiteral("cmd.fieldsname"))
                                       ? g->AsString(QStringLiteral("cmd.fieldsname"))
                                       : QString();
            // A missing or empty field list reads all columns.
            const QString columns = fields.isEmpty() ? QStringLiteral(" * ") : fields;
            QString refusal;
            if (g->Exists(QStringLiteral("cmd.submodelname"))) {
                subModel = true;
                const QString sub = g->AsString(QStringLiteral("cmd.submodelname"));
                const QString relationid = g->AsString(QStringLiteral("cmd.relationid"));
                const QString subrelationid = g->AsString(QStringLiteral("cmd.subrelationid"));
                const QString subSource = ReadSource(sub);
                // The parent model and both key columns are checked first, then the sub model,
                // because BuildSubModelWhere returns a plain empty text for a refusal and could
                // not say why.
                refusal = refusalOf(model, ReadSource(model, false), columns, {relationid, subrelationid});
                if (refusal.isEmpty())
                    refusal = refusalOf(sub, subSource);
                const QString where =
                    refusal.isEmpty() ? BuildSubModelWhere(model, g->AsString(QStringLiteral("cmd.wheresql")),
                                                           subrelationid, relationid)
                                      : QString();
                if (where.isEmpty())
                    ranSelect = false;
                else
                    sql = selectText(columns, subSource, where);
            } else if (g->Exists(QStringLiteral("cmd.modelname"))) {
                QString condition = g->Exists(QStringLiteral("cmd.wheresql"))
                                        ? g->AsString(QStringLiteral("cmd.wheresql"))
                                        : QString();
                QString source;
                // A read of a few columns of a model view compiles only
                // those (a view holds dozens); a custom text keeps it whole.
                QString narrowed;
                // A known model may get a narrowed source besides the full one. The full source is
                // still set, as it is what refusalOf judges and what is used when no narrowed one
                // comes back.
                if (KnownModel(model)) {
                    source = ReadSource(model);
                    if (!condition.contains(QLatin1String("@customsql=")))
                        narrowed = NarrowedSource(model, columns, condition);
                } else if (model.contains(QStringLiteral("SRC."))) {
                    // The model's own table rather than its view; the model
                    // behind the marker must still be one the catalogue knows.
                    const QString plain = QString(model).remove(QStringLiteral("SRC."));
                    // If the name behind the marker is unknown, source stays empty and the check
                    // below refuses the group.
                    if (KnownModel(plain))
                        source = TableOf(plain);
                } else {
                    source = ReadSource(model);
                }
                refusal = refusalOf(model, source, columns);
                if (refusal.isEmpty()) {
                    // This must come before the statement is put together, as it may change both
                    // the source and the condition. A narrowed source exists only when the
                    // condition has no marker, so it needs no replacing.
                    applyCustomSql(source, condition);
                    sql = selectText(columns, narrowed.isEmpty() ? source : narrowed, condition);
                } else {
                    ranSelect = false;
                }
            } else {
                sql = g->AsString(QStringLiteral("cmd.SQL"));
            }

            QString msg = refusal;
            bool ok = refusal.isEmpty();
            // Attribute texts are filled for plain groups only; a sub model group stores its rows
            // directly, even if it names "cmd.caclmodel".
            if (ranSelect)
                ok = subModel ? AnswerSQLRows(*a, sql, msg) : answerRows(*this, *a, sql, *g, msg);
            a->SetResult(ok, msg);
            if (!ok)
                failures << model + msg;
        }
        // A group whose select failed fails the request, so that no caller
        // takes missing rows for an empty answer; each group keeps its own.
        if (failures.isEmpty())
            response.SetBoolean(kResult, true);
        else
            response.SetResult(false, failures.join(QStringLiteral("\r\n")));
    } catch (const std::exception &e) {
        // An exception ends the whole request and drops the answers of the groups already read,
        // unlike a failed select, after which the loop goes on with the next group.
        response.Clear();
        response.SetResult(false, model + QString::fromUtf8(e.what()));
    }
}

QString TMainClientParser::ReplaceLimitPlaceholder(const QString &text)
{
    // Read from the connection, never written back: the processor is shared
    // by threads, and the binding is SetConnection's alone.
    const QString dialect = DB.GetConnection() ? DB.GetConnection()->ProviderName().toLower() : Dialect;
    // The connection's provider name is used in lower case; the Dialect member only counts while
    // there is no connection. A name not listed here returns the text with its placeholder still
    // in it.
    QString word;
    if (dialect == QLatin1String("interbase"))
        word = QStringLiteral("first");
    else if (dialect == QLatin1String("sql server"))
        word = QStringLiteral("top");
    else if (dialect == QLatin1String("postgresql") || dialect == QLatin1String("sqlite"))
        word = QStringLiteral("limit");
    else if (dialect == QLatin1String("oracle"))
        word = QStringLiteral("rownum<=");
    else
        return text;
    return QString(text).replace(QStringLiteral("|LIMIT|"), word);
}

QString TMainClientParser::BuildPageSQL(const QString &source, const QString &keyfield, int ordertype,
                                        const QString &whereclause, const QString &columns, int pageindex,
                                        int pagesize)
{
    // Page numbers start at 1; a page index below 1 reads the first page
    // rather than handing the database a negative offset.
    const int page = pageindex < 1 ? 1 : pageindex;
    const QString limit = ReplaceLimitPlaceholder(QStringLiteral(" |LIMIT| "));
    // Any order type other than 0 sorts downwards. Pages are cut from this order, so a key column
    // with unique values is needed for rows not to repeat or go missing between pages.
    const QString order =
        QStringLiteral(" order by ") + keyfield + (ordertype != 0 ? QStringLiteral(" DESC") : QString());
    // The where clause brings its own "where" or is empty. On PostgreSQL, page 3 of size 20 by id
    // downwards ends in "order by id DESC limit 20 OFFSET 40". The page number is widened to 64
    // bits before multiplying, so a high page cannot overflow the offset.
    return QStringLiteral("SELECT %1 FROM %2 %3 %4 %5 %6 OFFSET %7")
        .arg(columns, source, whereclause, order, limit)
        .arg(pagesize)
        .arg(qint64(page - 1) * pagesize);
}

void TMainClientParser::GetPageData(TQMsgPack &request, TQMsgPack &response)
{
    // Kept outside the try so that the handler can add the statement to the error text; it is
    // still empty if the exception came before it was built.
    QString sql;
    try {
        const QString model = AsciiLower(request.AsString(QStringLiteral("cmd.modelname")));
        const QString source = ReadSource(model, false);
        const bool showall = request.AsBoolean(QStringLiteral("cmd.showall"));
        const QString condition = request.AsString(QStringLiteral("cmd.wheresql"));
        const QString keyfield = request.AsString(QStringLiteral("cmd.keyfield"));
        const QString columns = request.AsString(QStringLiteral("cmd.fieldsname"));
        QStringList names;
        // A read of all rows has no page order, so it may leave the key field out; the test
        // matches the one that picks the statement below.
        if (!(showall || request.AsInteger(QStringLiteral("cmd.pagesize")) < 1))
            names << keyfield; // the page order needs it
        const QString refusal = refusalOf(model, source, columns, names);
        if (!refusal.isEmpty()) {
            response.SetResult(false, refusal);
            return;
        }
        const int pagesize = request.AsInteger(QStringLiteral("cmd.pagesize"));
        const int pageindex = request.AsInteger(QStringLiteral("cmd.pageindex"));
        const int ordertype = request.AsInteger(QStringLiteral("cmd.ordertype"));

        // A page size below 1 has no pages: every row is answered, as with
        // "show all".
        if (showall || pagesize < 1) {
            // selectText always writes "where", so an empty condition becomes "1=1", whereas the
            // paged form below drops the clause altogether.
            sql = selectText(columns, source, condition.isEmpty() ? QStringLiteral("1=1") : condition);
        } else {
            const QString whereclause =
                condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
            sql = BuildPageSQL(source, keyfield, ordertype, whereclause, columns, pageindex, pagesize);
        }

        QString msg;
        const bool ok = answerRows(*this, response, sql, request, msg);
        QString countMsg;
        // Counted with the same source and condition but without the page limits, so the total
        // covers all matching rows: 45 rows in pages of 20 answer 45 on each page. After a failed
        // read the count is skipped and the total is 0.
        const int total =
            ok ? DB.GetCount(source, condition.isEmpty() ? QStringLiteral("1=1") : condition, countMsg) : 0;
        response.SetString(kMsg, msg);
        response.SetInteger(QStringLiteral("__result.totalnum"), total);
        response.SetBoolean(kResult, ok);
    } catch (const std::exception &e) {
        response.Clear();
        response.SetResult(false, QString::fromUtf8(e.what()) + QLatin1Char(',') + sql);
    }
}
