/*
 * Pins down the fixed text forms of dates, times and numbers, both written and parsed.
 * SetProcessFormats has to override the default QLocale and keep C's numeric locale at "C", since
 * code may format through either. The parsers answer unusable text with an invalid value.
 */
#include "core/startup/Formats.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

// Whatever locale the user runs under, the program's texts of dates, times
// and numbers stay the same.
TEST(Formats, SameTextsUnderEveryUserLocale)
{
    const QDateTime dt(QDate(2026, 3, 1), QTime(8, 5, 9));
    for (const char *name : {"zh_CN", "de_DE", "en_US", "C"}) {
        // Stands in for the user's locale and must come before SetProcessFormats, which has to win
        // over it; de_DE would otherwise write 1.5 as "1,5".
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        SetProcessFormats();
        EXPECT_EQ(FormatDate(dt.date()), QStringLiteral("2026-03-01")) << name;
        EXPECT_EQ(FormatTime(dt.time()), QStringLiteral("08:05:09")) << name;
        EXPECT_EQ(FormatDateTime(dt), QStringLiteral("2026-03-01 08:05:09")) << name;
        EXPECT_EQ(FormatFloat(1234567.25, 2, true), QStringLiteral("1,234,567.25")) << name;
        EXPECT_EQ(FormatFloat(1234.5), QStringLiteral("1234.5")) << name;
        // The sum is slightly above 0.3 in binary; two decimals round that away and keep the
        // trailing zero.
        EXPECT_EQ(FormatFloat(0.1 + 0.2, 2), QStringLiteral("0.30")) << name;
        EXPECT_EQ(FormatInt(-1234567, true), QStringLiteral("-1,234,567")) << name;
        // Code that formats through the default locale agrees.
        EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1.5")) << name;
        // Grouping is off by default, unlike FormatInt above, which is asked for it.
        EXPECT_EQ(QLocale().toString(1234567), QStringLiteral("1234567")) << name;
        EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(".")) << name;
        char buf[32];
        // snprintf follows LC_NUMERIC, not QLocale.
        std::snprintf(buf, sizeof buf, "%.2f", 1.5);
        EXPECT_STREQ(buf, "1.50") << name;
    }
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST(Formats, ParsingTheFixedForms)
{
    EXPECT_EQ(ParseDate(QStringLiteral("2026-03-01")), QDate(2026, 3, 1));
    EXPECT_FALSE(ParseDate(QStringLiteral("01.03.2026")).isValid());
    // Right form, but no such day.
    EXPECT_FALSE(ParseDate(QStringLiteral("2026-02-30")).isValid());
    EXPECT_EQ(ParseDateTime(QStringLiteral("2026-03-01 23:59:58")),
              QDateTime(QDate(2026, 3, 1), QTime(23, 59, 58)));
    EXPECT_EQ(ParseDateTime(QStringLiteral("2026-03-01")), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_FALSE(ParseDateTime(QStringLiteral("x")).isValid());
    EXPECT_EQ(FormatDate(QDate()), QString());
}
