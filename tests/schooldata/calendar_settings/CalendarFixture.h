/*
 * Prepares a project for the calendar tests and turns its stored calendar into text. SetUp builds
 * the project, registers the views and then loads the settings from it. A test takes a dump()
 * before and after an action and compares the two, so a changed cell in any of the four tables
 * shows up.
 */
#pragma once
// A template project with the school-data views registered, the message
// windows recorded and the calendar tables dumped for comparisons.
#include "core/data/QMemTable.h"
#include "core/settings/Settings.h"
#include "schooldata/SchoolDataViews.h"
#include "shell/baseforms/BaseFormsTestSupport.h"
#include "support/ProjectFixture.h"

#include <QStringList>

#include <ostream>

// GoogleTest finds this by argument type and prints a failed QString comparison as readable text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline QString S(const char *text)
{
    return QString::fromUtf8(text);
}

class CalendarFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // SetUp runs for each test, but the static keeps the registration to once per process.
        static const bool registered = [] {
            RegisterSchoolDataViews();
            return true;
        }();
        (void)registered;
        TSettings::Load();
    }

    QString text(const QString &sql) { return value(sql).toString(); }
    QString setting(const char *key)
    {
        return text(S("select keyvalue from res_config where keyname='%1'").arg(QLatin1String(key)));
    }
    // Every row of the tables the settings dialog and the time dialog write.
    QString dump()
    {
        QString out;
        for (const char *table :
             {"res_config", "school_section_weekly", "school_section_period", "course_disable_line"}) {
            // Ordered by id, so equal tables give equal text.
            TSqlRows r;
            QString msg;
            EXPECT_TRUE(
                con().QueryRows(S("select * from %1 order by id").arg(QLatin1String(table)), r, &msg));
            out += QLatin1String(table) + QLatin1Char('\n');
            for (const auto &row : r.Rows) {
                QStringList cells;
                for (const QVariant &v : row)
                    cells << v.toString();
                out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
            }
        }
        return out;
    }

    TMessageRecorder messages;
};
