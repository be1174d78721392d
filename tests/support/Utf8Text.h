#pragma once
// S("…"): a test's Chinese text, written in UTF-8 in its source, as the
// program's QString.
#include <QString>

inline QString S(const char *s)
{
    return QString::fromUtf8(s);
}
