#pragma once
// Message windows that note every text the program shows in `into` and
// answer a question 确定, for a test that reads what it was told.
#include "core/notice/Messages.h"

#include <QStringList>

inline TMessageWindows NotingWindows(QStringList &into)
{
    TMessageWindows windows;
    windows.MessageBox = [&into](const QString &text, const QString &, int) {
        into << text;
        return int(ID::OK);
    };
    windows.TextWindow = [&into](const QString &text, const QString &) { into << text; };
    return windows;
}
