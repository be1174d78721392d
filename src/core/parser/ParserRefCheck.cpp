// The reference check before a delete: rows of other models that still
// refer to the rows being deleted refuse the whole command.
#include "core/lang/LangText.h"
#include "core/model/ModelTables.h"
#include "core/parser/CommandBuilder.h"
#include "core/parser/MainClientParser.h"
#include "core/parser/StatementText.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace
{

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

} // namespace

// The condition with the key column, as a whole word and outside quoted
// literals, replaced by the referring field. Words that merely contain the
// key ("paid", "order_id" for the key "id") and text inside quotes stay as
// they are.
QString ReplaceKeyColumn(const QString &condition, const QString &key, const QString &replacement)
{
    if (key.isEmpty())
        return condition;
    QString out;
    out.reserve(condition.size() + replacement.size());
    bool quoted = false;
    for (int i = 0; i < condition.size();) {
        const QChar c = condition.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (!quoted && condition.mid(i, key.size()) == key && (i == 0 || !isWordChar(condition.at(i - 1))) &&
            (i + key.size() >= condition.size() || !isWordChar(condition.at(i + key.size())))) {
            out += replacement;
            i += key.size();
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Key column of a delete condition: the column before the first "_id" when
// the condition names one and has no "and", else "id".
QString ReferenceKeyColumn(const QString &condition)
{
    const QString tag = QStringLiteral("_id");
    if (condition.contains(tag) && !condition.contains(QStringLiteral("and"))) {
        const QString head = condition.left(condition.indexOf(tag)).trimmed();
        // Only the last word before "_id" belongs to the column.
        int start = head.size();
        while (start > 0 && (head.at(start - 1).isLetterOrNumber() || head.at(start - 1) == QLatin1Char('_')))
            --start;
        const QString word = head.mid(start);
        return word.isEmpty() ? QStringLiteral("id") : word + tag;
    }
    return QStringLiteral("id");
}

bool TCommandBuilder::CheckReferences(const QString &model, const QString &condition, QString &msg)
{
    TCustomDB &db = m_parser.DB;
    QStringList exceptions;
    {
        TSqlRows rows;
        QString err;
        if (!db.QueryRows(
                QStringLiteral("select except_model from ir_model where model = %1;").arg(QuotedStr(model)),
                rows, err)) {
            msg = QStringLiteral("chkRefTable1:") + err;
        } else if (!rows.Rows.isEmpty()) {
            for (const QString &part : rows.Rows.first().value(0).toString().split(QLatin1Char(',')))
                if (!part.trimmed().isEmpty())
                    exceptions << part.trimmed();
        }
    }

    TSqlRows refs;
    {
        QString err;
        if (!db.QueryRows(
                QStringLiteral("select a.name,a.model,b.name as model_name,b.comment as comment from "
                               "ir_model_fields as a left outer join ir_model as b  on (b.id = "
                               "a.model_id)   where a.relation = %1; ")
                    .arg(QuotedStr(model)),
                refs, err)) {
            msg = QStringLiteral("chkRefTable2:") + err;
            return false;
        }
    }

    // Each referring table is read once; when several of its fields refer to
    // the model, the one lookup tests them all.
    struct TRefTable {
        QString table, model, modelName, comment;
        QStringList fields, tests;
    };
    std::vector<TRefTable> tables;
    const QString key = ReferenceKeyColumn(condition);
    for (const QVariantList &row : refs.Rows) {
        const QString field = row.value(0).toString();
        const QString refModel = row.value(1).toString();
        if (exceptions.contains(refModel))
            continue;
        const QString table = TMainClientParser::TableOf(refModel);
        const QString test = ReplaceKeyColumn(condition, key, QStringLiteral(" ") + field);
        auto it =
            std::find_if(tables.begin(), tables.end(), [&](const TRefTable &t) { return t.table == table; });
        if (it == tables.end()) {
            const QString comment = row.value(3).toString();
            tables.push_back(
                {table, refModel, row.value(2).toString(), comment.isEmpty() ? table : comment, {}, {}});
            it = std::prev(tables.end());
        }
        if (!it->fields.contains(field)) {
            it->fields << field;
            it->tests << test;
        }
    }

    for (const TRefTable &t : tables) {
        QString test = t.tests.first();
        if (t.tests.size() > 1)
            test = QStringLiteral("(") + t.tests.join(QStringLiteral(") or (")) + QStringLiteral(")");
        int id = 0;
        QString name, err;
        if (db.GetFirstRowValues(t.table, test, err, id, name, QStringLiteral("id"),
                                 QStringLiteral("name"))) {
            QString text = QStringLiteral("完整的错误信息\r\n") +
                           QStringLiteral("该操作无法完成，可能是由于以下原因：") + QStringLiteral("\r\n") +
                           QStringLiteral("-删除：你可能试图删除一个记录,但是仍有其它记录引用到它") +
                           QStringLiteral("\r\n");
            if (!name.isEmpty())
                text += QStringLiteral("-条件：%1[%2]%3").arg(condition, name, QStringLiteral("\r\n"));
            else
                text += QStringLiteral("-条件：%1%2").arg(condition, QStringLiteral("\r\n"));
            const auto catalogue = ModelTablesOf(m_parser.ConnectApi);
            const QString display = GetLangText(t.modelName);
            if (catalogue && catalogue->Contains(t.model))
                text += QStringLiteral("[%1 %2 - %3]").arg(QStringLiteral("对象及引用:"), display, t.comment);
            else
                text += QStringLiteral("[%1 %2  %3]").arg(QStringLiteral("对象及引用:"), display, t.comment);
            msg = text;
            return true;
        }
        if (!err.isEmpty()) {
            msg += QStringLiteral("[%1 %2 [%3],[%4],(%5:%6)-%7]")
                       .arg(QStringLiteral("对象及引用:"), t.comment, test, condition, key,
                            t.fields.join(QLatin1Char(',')), err);
            return false;
        }
    }
    return false;
}
