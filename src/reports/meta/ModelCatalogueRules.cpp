/*
 * Builds the where and select texts for the model lists and checks custom view texts. The where
 * texts start from 1=1, so each condition can be appended with "and", and blank search text adds
 * none.
 */
#include "reports/meta/ModelCatalogueRules.h"

#include "core/lang/LangText.h"
#include "core/model/CustomSqlCheck.h"
#include "core/notice/Messages.h"
#include "core/parser/StatementText.h"

QString IrModelWhere(int kind, const QString &text)
{
    QString where = QStringLiteral(" 1=1 ");
    const QString t = text.trimmed();
    if (t.isEmpty())
        return where;
    switch (kind) {
    case 0:
        return where + QStringLiteral(" and name = %1 ").arg(QuotedStr(t));
    case 1:
        return where + QStringLiteral(" and model = %1 ").arg(QuotedStr(t));
    // The brackets keep the "or" from loosening conditions joined before or after it.
    default:
        return where + QStringLiteral(" and (") + LikeContains(QStringLiteral("name"), t) +
               QStringLiteral(" or ") + LikeContains(QStringLiteral("model"), t) + QStringLiteral(") ");
    }
}

QString ModelFieldsWhere(int modelId, int kind, const QString &text)
{
    QString where = QStringLiteral(" 1=1 ");
    if (modelId > 0)
        where += QStringLiteral(" and model_id = %1 ").arg(modelId);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return where;
    static const char *const columns[] = {"name",         "model",         "relation",       "relation_field",
                                          "display_name", "display_alias", "component_name", "complete_name"};
    // kind indexes the array above, so its order must match the search kinds: 2 compares relation.
    // Values outside 0 to 7 fall through to the containing search.
    if (kind >= 0 && kind < 8)
        return where + QStringLiteral(" and %1 = %2  ").arg(QString::fromLatin1(columns[kind]), QuotedStr(t));
    return where + QStringLiteral(" and (") + LikeContains(QStringLiteral("name"), t) +
           QStringLiteral(" or ") + LikeContains(QStringLiteral("model"), t) + QStringLiteral(") ");
}

QString ModelSelectText(const QStringList &fieldNames, const QString &model)
{
    if (fieldNames.isEmpty())
        return QString();
    // Dots become underscores: fields id and name of res.partner give "select id,name from
    // res_partner". The copy is needed because replace changes the string in place.
    return QStringLiteral("select %1 from %2")
        .arg(fieldNames.join(QLatin1Char(',')), QString(model).replace(QLatin1Char('.'), QLatin1Char('_')));
}

QString CustomSqlRefusals(const QStringList &texts)
{
    QString lines;
    for (int i = 0; i < texts.size(); ++i) {
        const QString t = texts.at(i).trimmed();
        // Blank texts pass but still count, so a refused second text is reported as 2 even when
        // the first is blank.
        if (!t.isEmpty() && !IsSingleQueryText(t))
            lines += BulletLine(GetLangText(QStringLiteral("自定义视图%d必须是一条查询语句"))
                                    .replace(QStringLiteral("%d"), QString::number(i + 1)));
    }
    return lines;
}
