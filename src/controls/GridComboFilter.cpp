/*
 * Builds the filter condition for the text typed into a picker. The text is trimmed, the fields to
 * search are gathered, and each field gets a "like" test joined by "or".
 */
#include "controls/GridComboFilter.h"

#include "controls/PickerCondition.h"
#include "core/parser/StatementText.h"

// Strips spaces and control characters, codes 0 to 32, from both ends; wider Unicode blanks such
// as U+3000 stay. Text made up of such characters gives an empty string.
QString TrimBelow33(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() < 33)
        ++b;
    while (e > b && text[e - 1].unicode() < 33)
        --e;
    return text.mid(b, e - b);
}

// An empty result means no restriction: without text or a view field the caller lets every row
// through.
QStringList GridComboSearchFields(const QString &trimmedText, const QString &viewField,
                                  const QString &listField, const QStringList &listJMs)
{
    QStringList fields;
    if (trimmedText.isEmpty() || viewField.isEmpty())
        return fields;
    fields << viewField;
    if (!listField.isEmpty())
        fields << listField;
    for (const QString &f : listJMs)
        if (!f.isEmpty())
            fields << f;
    return fields;
}

QString GridComboFilterText(const QString &text, const QString &viewField, const QString &listField,
                            const QStringList &listJMs)
{
    const QString t = TrimBelow33(text);
    const QStringList fields = GridComboSearchFields(t, viewField, listField, listJMs);
    QString r = QStringLiteral(" 1=1 ");
    if (fields.isEmpty())
        return r;
    const QString pattern = LikeEscape(t);
    // The escape clause only when the pattern holds an escaped character.
    const bool escaped = pattern.contains(QLatin1Char('\\'));
    // An escape clause belongs to a single "like", so the tail is added to each one.
    const QString tail = escaped ? QStringLiteral("escape '\\' ") : QString();
    QString c;
    // For "ab" with fields id and name the condition reads: 1=1 and (id like '%ab%' or name like
    // '%ab%'). The brackets keep the "or" tests together under the "and".
    for (int i = 0; i < fields.size(); ++i)
        c += FormatS(i == 0 ? QStringLiteral(" %s like '%%%s%%' ") : QStringLiteral(" or %s like '%%%s%%' "),
                     {fields[i], pattern}) +
             tail;
    return r + FormatS(QStringLiteral(" and (%s) "), {c});
}
