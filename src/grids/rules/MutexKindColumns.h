#pragma once
// What the mutex rule files share: the columns each kind keeps its objects in.
#include <QString>

class TQMemTable;

namespace MutexParts
{
inline QString S(const char *text)
{
    return QString::fromUtf8(text);
}

int rowsOf(const TQMemTable &t);

struct TKindColumns {
    QString objectField;
    QString nameField;
    QString kindWord;
    bool teacher = false;
};

TKindColumns kindColumns(int mutexType);
} // namespace MutexParts
