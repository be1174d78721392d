#pragma once
// The swap and substitution orders of days to come read back by SQL: for
// each day an order names, the weekly rows, then that day's swaps, then its
// substitutions. A day is at fault when an order line points at a lesson
// that is not where the line says, or when the day sends a teacher to two
// classes at one period (the classes of one merged lesson count once).
#include <QSet>
#include <QString>

class TUniConnection;

struct TOrderFaults {
    QSet<QString> Days;     // the days at fault, yyyy-MM-dd
    int DaysChecked = 0;    // the days named by orders from today on
    int PeriodsChecked = 0; // their periods that hold a lesson
    bool Read = false;      // false: a query failed, nothing was checked
};

TOrderFaults FindOrderFaults(TUniConnection &con);
