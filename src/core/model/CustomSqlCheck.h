#pragma once
// A custom view of the catalogue is put into reads as "(text) as v_...", so
// its text must be one query: a text holding a second statement, or one
// that does not start as a query, is never used.
#include <QString>

// True when the text is one statement (a ';' only at its end, outside
// quotes and comments) beginning with SELECT or WITH.
bool IsSingleQueryText(const QString &sql);
