/*
 * Turns the session counts of morning, afternoon and evening into table rows, labels, cell texts
 * and a query filter. The parts are stacked in that order without gaps. ExamPartOfRow finds a
 * row's part by trying the ranges of ExamPartRows, and ExamSessionWhere sorts the catalogue the
 * same way, so a change of order has to reach both.
 */
#include "timetable/exam/ExamLayout.h"

#include <QStringList>

bool ExamPartRows(const TExamCounts &counts, int part, int &first, int &last)
{
    // With counts 2, 1, 0 the morning takes rows 1 to 2 and the afternoon row 3; the evening gets
    // first 4 and last 3, an empty range answered with False. Negative counts are taken as 0.
    const int m = qMax(0, counts.Morning), a = qMax(0, counts.Afternoon), e = qMax(0, counts.Evening);
    int n = 0;
    first = 0;
    switch (part) {
    case epMorning:
        first = 1, n = m;
        break;
    case epAfternoon:
        first = m + 1, n = a;
        break;
    case epEvening:
        first = m + a + 1, n = e;
        break;
    default:
        break;
    }
    last = first + n - 1;
    return n > 0;
}

int ExamPartOfRow(const TExamCounts &counts, int row)
{
    for (int part : {epMorning, epAfternoon, epEvening}) {
        int first, last;
        if (ExamPartRows(counts, part, first, last) && row >= first && row <= last)
            return part;
    }
    return epNone;
}

QString ExamPartName(int part)
{
    switch (part) {
    case epMorning:
        return QString::fromUtf8("上午");
    case epAfternoon:
        return QString::fromUtf8("下午");
    case epEvening:
        return QString::fromUtf8("晚上");
    default:
        return QString();
    }
}

QString VerticalText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        out += c;
        out += QLatin1Char('\n');
    }
    return out;
}

QString ExamSessionLabel(int row)
{
    return QString::fromUtf8("第%1场").arg(row);
}

QString ExamSessionWhere(const TExamCounts &counts)
{
    QStringList parts;
    const struct {
        int Type, Count;
    } all[] = {{epMorning, counts.Morning}, {epAfternoon, counts.Afternoon}, {epEvening, counts.Evening}};
    // Counts 2, 1, 0 give two conditions joined by or: time_type 1 up to index 2, and time_type 2
    // up to index 1.
    for (const auto &p : all)
        if (p.Count > 0)
            parts << QStringLiteral("(time_type = %1 and session_index <= %2)").arg(p.Type).arg(p.Count);
    QString where = QStringLiteral("1=1");
    if (!parts.isEmpty())
        where += QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
    // The table maps its rows to the sessions in this order.
    return where + QStringLiteral(" order by time_type,session_index");
}

QString ExamCellText(const QString &code, const QString &startTime, const QString &endTime)
{
    return code + QStringLiteral("\r\n") + startTime + QLatin1Char('~') + endTime;
}
