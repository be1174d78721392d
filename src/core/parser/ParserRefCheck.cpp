// The reference check before a delete: rows of other models that still
// refer to the rows being deleted refuse the whole command.
#include "core/db/SqlIdent.h"
#include "core/lang/LangText.h"
#include "core/parser/CommandBuilder.h"
#include "core/parser/MainClientParser.h"
#include "core/parser/ReferencePlaces.h"
#include "core/parser/StatementText.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{

// Names of the rows shown before "等" when more are referred to.
constexpr int kNamedRows = 3;

// The refusal names what the user knows: the rows being deleted that are
// still referred to, by their names, and the views where the referring rows
// are; the command's condition and the tables stay out of it.
QString refusal(TCustomDB &db, const QString &model, const QString &refModel, const QString &refModelName,
                const QString &refTable, const QStringList &fields, const QString &matched)
{
    QString text = QStringLiteral("完整的错误信息\r\n") +
                   QStringLiteral("该操作无法完成，可能是由于以下原因：") + QStringLiteral("\r\n") +
                   QStringLiteral("-删除：你可能试图删除一个记录,但是仍有其它记录引用到它") +
                   QStringLiteral("\r\n");
    // The field that refers: the first of the table's that holds a match.
    QString field = fields.first();
    for (const QString &f : fields) {
        int id = 0;
        QString name, err;
        if (db.GetFirstRowValues(refTable, QStringLiteral("%1 in %2").arg(SqlIdent(f), matched), err, id,
                                 name, QStringLiteral("id"), QStringLiteral("name"))) {
            field = f;
            break;
        }
    }
    // A class by its full name: "(1)班" is in every grade.
    const QString label =
        model == QLatin1String("school.class") ? QStringLiteral("complete_name") : QStringLiteral("name");
    TSqlRows rows;
    QString err;
    if (db.QueryRows(
            QStringLiteral("select %1 from %2 where id in %3 and id in (select %4 from %5)"
                           " order by id limit %6;")
                .arg(SqlIdent(label), TMainClientParser::TableOf(model), matched, SqlIdent(field), refTable)
                .arg(kNamedRows + 1),
            rows, err)) {
        QStringList names;
        for (const QVariantList &row : rows.Rows)
            if (const QString n = row.value(0).toString().trimmed(); !n.isEmpty())
                names << n;
        if (names.size() > kNamedRows)
            text += QStringLiteral("-记录：%1等%2")
                        .arg(names.mid(0, kNamedRows).join(QChar(0x3001)), QStringLiteral("\r\n"));
        else if (!names.isEmpty())
            text += QStringLiteral("-记录：%1%2").arg(names.join(QChar(0x3001)), QStringLiteral("\r\n"));
    }
    QString place = ReferencePlace(refModel, field);
    if (place.isEmpty())
        place = GetLangText(refModelName);
    return text + QStringLiteral("[%1 %2]").arg(QStringLiteral("对象及引用:"), place);
}

} // namespace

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
    // the model, the one lookup tests them all. A field is tested against the
    // rows the condition matches now (earlier groups of the command have
    // run), whatever columns the condition names.
    struct TRefTable {
        QString table, model, modelName, comment;
        QStringList fields, tests;
    };
    std::vector<TRefTable> tables;
    QString where = condition.trimmed();
    while (where.endsWith(QLatin1Char(';')))
        where.chop(1);
    const QString matched =
        QStringLiteral("(select id from %1 where %2)").arg(TMainClientParser::TableOf(model), where);
    for (const QVariantList &row : refs.Rows) {
        const QString field = row.value(0).toString();
        const QString refModel = row.value(1).toString();
        if (exceptions.contains(refModel))
            continue;
        const QString table = TMainClientParser::TableOf(refModel);
        const QString test = QStringLiteral("%1 in %2").arg(SqlIdent(field), matched);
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
            msg = refusal(db, model, t.model, t.modelName, t.table, t.fields, matched);
            return true;
        }
        if (!err.isEmpty()) {
            msg += QStringLiteral("[%1 %2 [%3],[%4],(%5)-%6]")
                       .arg(QStringLiteral("对象及引用:"), t.comment, test, condition,
                            t.fields.join(QLatin1Char(',')), err);
            return false;
        }
    }
    return false;
}
