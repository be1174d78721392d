#include "core/startup/Formats.h"

#include <QLocale>

#include <clocale>

void SetChineseSystemDates()
{
    qputenv("LC_TIME", "zh_CN.UTF-8");     // dates and times
    qputenv("LC_MESSAGES", "zh_CN.UTF-8"); // the rest of the system locale (units such as "字节")
}

void SetProcessFormats()
{
    // Chinese names of months and weekdays for the widgets, with the point
    // as decimal separator and no thousands separator in plain number texts
    // (as the C form); dates and times go through the routines below.
    QLocale zh(QLocale::Chinese, QLocale::China);
    zh.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(zh);
    // QCoreApplication took the user's locale for the C library; numbers
    // must not come out with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
}

QString FormatDate(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString FormatTime(const QTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("hh:mm:ss")) : QString();
}

QString FormatDateTime(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QString FormatFloat(double v, int decimals, bool thousands)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(thousands ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    return decimals < 0 ? c.toString(v, 'f', QLocale::FloatingPointShortest) : c.toString(v, 'f', decimals);
}

QString FormatInt(qint64 v, bool thousands)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(thousands ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    return c.toString(v);
}

QDate ParseDate(const QString &s)
{
    return QDate::fromString(s.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

QDateTime ParseDateTime(const QString &s)
{
    const QString t = s.trimmed();
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = ParseDate(t);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}
