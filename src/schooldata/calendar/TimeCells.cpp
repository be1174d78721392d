/*
 * Turns the text of a workbook cell into HH:MM through one pattern, and reads a row's four cells
 * into one record, one answer and a list of error lines.
 */
#include "schooldata/calendar/TimeCells.h"

#include <QRegularExpression>

bool ParseCellTime(const QString &cell, QString &out)
{
    const QString text = cell.trimmed();
    if (text.isEmpty()) {
        out.clear();
        return true;
    }
    // The anchors make the whole cell match, so "8:00 AM" is refused.
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    // Seconds are checked but not kept: "7:05:59" gives "07:05".
    out = QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    return true;
}

bool ParseRowTimes(int row, const QString &from, const QString &to, const QString &fromBak,
                   const QString &toBak, TImportedTimes &out, QStringList &errors)
{
    bool ok = true;
    // Goes on after a bad cell, so one pass reports each of them; a refused cell leaves its field
    // in out unchanged.
    auto read = [&](const QString &cell, QString &dest) {
        if (ParseCellTime(cell, dest))
            return;
        ok = false;
        errors << QStringLiteral("第%1行：【%2】").arg(row).arg(cell);
    };
    read(from, out.FromTime);
    read(to, out.ToTime);
    read(fromBak, out.FromTimeBak);
    read(toBak, out.ToTimeBak);
    return ok;
}
