#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The process-wide formats: dates "yyyy-MM-dd", times "hh:mm:ss",
// '-' between date parts, ':' between time parts, '.' as decimal point and
// ',' between thousands, whatever the user's regional settings are.
// SetProcessFormats runs once at start-up, before any window exists: Qt's
// default locale becomes Chinese (China) without group separators and the C
// library's numeric locale "C", so QString::number, QLocale().toString and
// printf-style conversions agree. Dates and times are written and read only
// through the routines below (widgets set "yyyy-MM-dd" as display format).
void SetProcessFormats();

// Qt's file dialogs write dates and sizes in the system locale, which Qt
// reads from the environment once: before the application object exists,
// the time and message categories become Chinese (China). A user's LC_ALL
// still wins.
void SetChineseSystemDates();

QString FormatDate(const QDate &d);          // 2026-03-01
QString FormatTime(const QTime &t);          // 08:05:09
QString FormatDateTime(const QDateTime &dt); // 2026-03-01 08:05:09

// decimals < 0: shortest exact form; thousands: ',' between groups of three.
QString FormatFloat(double v, int decimals = -1, bool thousands = false);
QString FormatInt(qint64 v, bool thousands = false);

// Reading the same forms back; invalid values for other text.
QDate ParseDate(const QString &s);
QDateTime ParseDateTime(const QString &s); // date alone reads as midnight
