/*
 * Turns the text of the masked time editor into a cell's value by dropping blanks, matching the
 * digits and checking the ranges.
 */
#include "grids/timegrid/TimeText.h"

#include <QRegularExpression>

bool NormalizeTimeText(const QString &typed, QString &out)
{
    QString text = typed;
    // The mask's blank character and the separator alone mean an empty cell.
    text.remove(QLatin1Char('_'));
    text = text.trimmed();
    if (text.isEmpty() || text == QLatin1String(":")) {
        out.clear();
        return true;
    }
    // Both parts need two digits: "8:05" fails here, while "24:00" matches and is refused by the
    // range check below.
    static const QRegularExpression re(QStringLiteral("^(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return false;
    out = text;
    return true;
}
