/*
 * Loads the small week before each test and runs the audit on it, for the whole week or for one
 * class. audit() fails the test if AuditWeek reports an error or the findings are out of key
 * order, then hands them back. The operators compare and print findings, so a failed expectation
 * shows kind, key, row and text.
 */
#pragma once
// The audit of the stored week on the small hand-made week of the checker's
// tests (support/written/SmallWeek.h): 初一1班 (2001) and 初一2班 (2002).
#include "core/audit/WeekAudit.h"
#include "support/ProjectFixture.h"
#include "support/written/SmallWeek.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline std::ostream &operator<<(std::ostream &os, const TWeekFinding &f)
{
    return os << int(f.Kind) << ' ' << f.Key.toStdString() << " row " << f.Row << ": "
              << f.Text.toStdString();
}

inline bool operator==(const TWeekFinding &a, const TWeekFinding &b)
{
    return a.Kind == b.Kind && a.Key == b.Key && a.Text == b.Text && a.Row == b.Row;
}

inline TWeekScope WholeWeek()
{
    TWeekScope s;
    s.Whole = true;
    return s;
}

inline TWeekScope ClassScope(int classId)
{
    TWeekScope s;
    s.Classes.insert(classId);
    return s;
}

// No findings give an empty string, so a test can compare with "" and have the unexpected findings
// shown when it fails.
inline std::string Listed(const TWeekFindings &findings)
{
    std::string text;
    for (const TWeekFinding &f : findings) {
        std::ostringstream line;
        line << f << '\n';
        text += line.str();
    }
    return text;
}

class AuditFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as exec writes into the project it prepares.
        ProjectFixture::SetUp();
        exec(QString::fromUtf8(kSmallWeek));
    }

    TWeekFindings audit(const TWeekScope &scope)
    {
        TWeekFindings out;
        QString msg;
        EXPECT_TRUE(AuditWeek(con(), scope, out, msg)) << msg.toStdString();
        EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](const TWeekFinding &a, const TWeekFinding &b) {
            return a.Key < b.Key;
        }));
        return out;
    }
};
