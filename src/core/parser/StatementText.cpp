/*
 * Turns the values of a command's values node into SQL text and builds insert, update and delete
 * statements around them. The insert and update builders walk the node's children in order and
 * hand each to SqlValueText, which first asks whether the value is a marked expression: those go
 * through expressionText and may come out as raw SQL, while other values become literals. The
 * three builders pass table and column names through SqlIdent, but conditions and the extra
 * assignment are pasted in as given, so callers must quote what they put there. Date-time forms
 * read the local clock while the text is built, not when the statement runs.
 */
#include "core/parser/StatementText.h"

#include "core/api/QMsgPack.h"
#include "core/db/LocalSQL.h"
#include "core/db/SqlIdent.h"
#include "core/util/StrUtils.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>

namespace
{

const QString kExprKey = QStringLiteral("__expr");
const QString kServerTime = QStringLiteral("GetServersDateTime");
const QString kSequence = QStringLiteral("GetSequence");

QString textPrefix(const QString &dialect)
{
    return dialect == QLatin1String("sql server") ? QStringLiteral("N") : QString();
}

// The quoted literal itself, single quotes doubled.
QString literal(const QString &text, const QString &prefix)
{
    return prefix + SqlQuoted(text);
}

// Replaces every "GetServersDateTime(<sign>n)" by the shifted time.
QString replaceShifted(QString text, QChar sign)
{
    // The sign belongs to the head, so the number cut out below has none: "GetServersDateTime(-7)"
    // gives n = "7", and days is negated afterwards.
    const QString head = kServerTime + QLatin1Char('(') + sign;
    int at = text.indexOf(head);
    while (at >= 0) {
        const int close = text.indexOf(QLatin1Char(')'), at + head.size());
        if (close < 0)
            break;
        const QString n = text.mid(at + head.size(), close - at - head.size());
        bool ok = false;
        int days = n.trimmed().toInt(&ok);
        // A number that cannot be read counts as no shift, so the form still becomes the current
        // time.
        if (!ok)
            days = 0;
        if (sign == QLatin1Char('-'))
            days = -days;
        const QString stamp =
            QDateTime::currentDateTime().addDays(days).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Replaces every copy of this exact form at once, then searches again for forms with
        // another number. The stamp never contains the head, so the loop ends.
        text.replace(head + n + QLatin1Char(')'), stamp);
        at = text.indexOf(head);
    }
    return text;
}

// Columns whose stored value is itself SQL text. A "select" in them is data to be quoted, not a
// sub-select to run.
bool holdsSqlText(const QString &table, const QString &column)
{
    const QString t = AsciiLower(table);
    const QString c = AsciiLower(column);
    if (t == QLatin1String("ir_model_fields"))
        return c == QLatin1String("domain");
    if (t == QLatin1String("ir_model"))
        return c == QLatin1String("custom_sql1") || c == QLatin1String("custom_sql2") ||
               c == QLatin1String("custom_sql3");
    return false;
}

// Expression rules; `assignment` receives the whole right side of an update.
QString expressionText(QString expr, const QString &column, const QString &table, bool isUpdate,
                       const QString &prefix)
{
    // Must come before the increment test: the "+" of "GetServersDateTime(+3)" is gone by then and
    // cannot be mistaken for an increment.
    if (expr.contains(kServerTime))
        expr = ReplaceServerDateTime(expr);
    if (expr.contains(QLatin1Char('+')) && !column.isEmpty() && expr.contains(column)) {
        if (isUpdate)
            return expr;
        // A new row has no old value to add to: for column qty, "qty+2" becomes "+2" and then "2".
        return QString(expr).remove(column).remove(QLatin1Char('+'));
    }
    if (isUpdate && expr.contains(QStringLiteral("(assignment)")))
        return QString(expr).remove(QStringLiteral("(assignment)"));
    // Quotes with literal and not QuotedStr, so that a "GetSequence" placeholder in an expression
    // stays whole for the execution step. The test for "select" is case-sensitive: a sub-select
    // must be written in lower case to stay unquoted.
    if (!expr.contains(QStringLiteral("select")) || holdsSqlText(table, column))
        return literal(expr, prefix);
    return expr;
}

// "dbo." is a schema prefix of another server; on ours it goes from the
// table name only, never from the values. A name that is not a plain
// identifier is written quoted, so that it can add no SQL of its own.
QString plainTable(const QString &table, const QString &dialect)
{
    if (dialect == QLatin1String("sql server") || AsciiLower(table) == QLatin1String("ir_model_fields"))
        return SqlIdent(table);
    // The builders pass the name already lower-cased, so "DBO.Orders" arrives as "dbo.orders" and
    // leaves as orders.
    return SqlIdent(QString(table).remove(QStringLiteral("dbo.")));
}

} // namespace

void SetExprValue(TQMsgPack &values, const QString &name, const QString &expr)
{
    TQMsgPack *node = values.Add(name);
    // IsExprValue accepts only a node with exactly one child, so nothing may remain beside the
    // marker.
    node->Clear();
    node->Add(kExprKey)->SetString(expr);
}

bool IsExprValue(const TQMsgPack &value, QString *expr)
{
    if (value.DataType() != TQMsgPackType::Node || value.Count() != 1)
        return false;
    const TQMsgPack *child = value.Items(0);
    if (!child || child->Name() != kExprKey || child->DataType() != TQMsgPackType::String)
        return false;
    // Written only on success; after a false answer the caller's text is unchanged.
    if (expr)
        *expr = child->AsString();
    return true;
}

void AppendQuotedStr(QString &out, const QString &text, const QString &prefix)
{
    // Only a text with a quote or the token needs the slower QuotedStr; others are appended in
    // place without temporary strings.
    if (text.contains(kSequence) || text.contains(QLatin1Char('\''))) {
        out += QuotedStr(text, prefix);
        return;
    }
    out += prefix;
    out += QLatin1Char('\'');
    out += text;
    out += QLatin1Char('\'');
}

QString QuotedStr(const QString &text, const QString &prefix)
{
    if (!text.contains(kSequence))
        return literal(text, prefix);
    // A text that by chance spells a document-number token is split so that
    // the execution step never mistakes it for a placeholder of our own; the
    // database joins it back unchanged.
    QStringList parts;
    int from = 0;
    for (int at = text.indexOf(kSequence); at >= 0; at = text.indexOf(kSequence, at + 1)) {
        // The cut falls after "Get": for "xGetSequence1" the token is at 1, the first part is
        // "xGet" and the rest "Sequence1", giving ('xGet'||'Sequence1').
        parts << text.mid(from, at + 3 - from); // "...Get" | "Sequence..."
        from = at + 3;
    }
    parts << text.mid(from);
    QStringList quoted;
    for (const QString &p : std::as_const(parts))
        quoted << literal(p, prefix);
    // The brackets keep the joined parts one operand wherever a single literal could stand, such
    // as in a comparison or an IN list.
    return QLatin1Char('(') + quoted.join(QStringLiteral("||")) + QLatin1Char(')');
}

QString LikeEscape(const QString &text)
{
    QString r;
    r.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The backslash is escaped too, being the escape character itself: 50%_off becomes
        // 50\%\_off.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            r += QLatin1Char('\\');
        r += c;
    }
    // Quotes are already doubled here, so the result goes straight between quotes; passing it
    // through QuotedStr would double them again.
    return r.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString LikeContains(const QString &column, const QString &text)
{
    // For column name and text 50% this gives: name like '%50\%%' escape '\'. The column is
    // written as given.
    return column + QStringLiteral(" like '%") + LikeEscape(text) + QStringLiteral("%' escape '\\'");
}

QString ReplaceServerDateTime(const QString &text)
{
    if (!text.contains(kServerTime))
        return text;
    if (text.contains(QStringLiteral("(+")))
        return replaceShifted(text, QLatin1Char('+'));
    if (text.contains(QStringLiteral("(-")))
        return replaceShifted(text, QLatin1Char('-'));
    return QString(text).replace(
        kServerTime, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

QString SqlValueText(const TQMsgPack &value, const QString &column, const QString &table, bool isUpdate,
                     const QString &dialect)
{
    const QString prefix = textPrefix(dialect);
    QString expr;
    // Tested before the switch, because an expression is also a node and would otherwise end in
    // the default branch as an empty text.
    if (IsExprValue(value, &expr))
        return expressionText(expr, column, table, isUpdate, prefix);
    switch (value.DataType()) {
    case TQMsgPackType::String:
        return QuotedStr(value.AsString(), prefix);
    case TQMsgPackType::Integer:
        return QString::number(value.AsInt64());
    case TQMsgPackType::Float: {
        const double d = value.AsFloat();
        // SQL has no number literal for NaN or infinity.
        return std::isfinite(d) ? value.AsString() : QStringLiteral("NULL");
    }
    case TQMsgPackType::Boolean:
        return value.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case TQMsgPackType::Binary:
        return QStringLiteral("X'") + QString::fromLatin1(value.AsBytes().toHex()) + QLatin1Char('\'');
    case TQMsgPackType::Null:
        return QStringLiteral("NULL");
    default:
        // A map or list that is not an expression has no SQL form: it is
        // kept as its (empty) text rather than breaking the statement.
        return literal(QString(), prefix);
    }
}

QString BuildInsertSQL(const TQMsgPack &values, const QString &table, const QString &keyColumn, qint64 id,
                       const QString &linkColumn, qint64 linkValue, const QString &extraColumn,
                       qint64 extraValue, const QString &dialect)
{
    const QString t = AsciiLower(table);
    // cols and vals must grow in step. The key, link and extra columns must not appear in values
    // as well, since nothing here removes a duplicate column.
    QStringList cols{SqlIdent(keyColumn)};
    QStringList vals{QString::number(id)};
    if (!linkColumn.isEmpty()) {
        cols << SqlIdent(linkColumn);
        vals << QString::number(linkValue);
    }
    if (!extraColumn.isEmpty()) {
        cols << SqlIdent(extraColumn);
        vals << QString::number(extraValue);
    }
    for (int i = 0; i < values.Count(); ++i) {
        const TQMsgPack *v = values.Items(i);
        cols << SqlIdent(v->Name());
        vals << SqlValueText(*v, v->Name(), t, false, dialect);
    }
    // One arg() call fills all places, so a "%1" inside a value is not taken for a placeholder, as
    // it would be with chained calls.
    return QStringLiteral("insert into %1 (%2) Values (%3);")
        .arg(plainTable(t, dialect), cols.join(QLatin1Char(',')), vals.join(QLatin1Char(',')));
}

QString BuildUpdateSQL(const TQMsgPack &values, const QString &table, const QString &condition,
                       const QString &extraAssignment, const QString &dialect)
{
    const QString t = AsciiLower(table);
    QStringList sets;
    for (int i = 0; i < values.Count(); ++i) {
        const TQMsgPack *v = values.Items(i);
        sets << SqlIdent(v->Name()) + QLatin1Char('=') + SqlValueText(*v, v->Name(), t, true, dialect);
    }
    if (!extraAssignment.isEmpty())
        sets << extraAssignment;
    // Needs at least one assignment and a condition that is not empty; otherwise the set or where
    // part is incomplete SQL.
    return QStringLiteral("update %1 set %2 where %3;")
        .arg(plainTable(t, dialect), sets.join(QLatin1Char(',')), condition);
}

QString BuildDeleteSQL(const QString &table, const QString &condition)
{
    // An empty condition leaves a bare "where", which is a syntax error and not a delete of the
    // whole table.
    return QStringLiteral("delete from %1 where %2;").arg(SqlIdent(table), condition);
}
