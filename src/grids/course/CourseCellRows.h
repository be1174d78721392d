#pragma once
// What the course cell files share: the mark kinds and reads of a loaded row.
#include <QString>

class TQMemTable;

namespace CourseCellRows
{
inline const QString kLineBreak = QStringLiteral("\r\n");

bool isDisableCode(int code);
bool isMutexCode(int code);
// Row (0-based) of the visible row whose id equals the value, -1 when none.
int rowOfId(const TQMemTable &t, int id);
} // namespace CourseCellRows
