#pragma once
// For tests: the written week keeps every rule, or the failure lists what it
// breaks.
#include "core/audit/WrittenCheck.h"

#include <gtest/gtest.h>

inline written::TWrittenReport ExpectCleanWeek(TUniConnection &con, const written::TRunRules &rules = {})
{
    written::TWrittenReport report = written::CheckWrittenWeek(con, rules);
    EXPECT_TRUE(report.Clean()) << report.Counts().toStdString() << "\n" << report.Text().toStdString();
    return report;
}
