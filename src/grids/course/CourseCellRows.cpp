/*
 * Sorts mark type codes into disable and mutex kinds by fixed lists, and finds a loaded row by its
 * id.
 */
#include "grids/course/CourseCellRows.h"

#include "core/data/QMemTable.h"
#include "grids/course/CourseCellData.h"

namespace CourseCellRows
{

bool isDisableCode(int code)
{
    switch (code) {
    case CourseMark::Own:
    case CourseMark::School:
    case 1002:
    case 1004:
    case 1005:
    case 1006:
    case 1007:
    case 1008:
        return true;
    default:
        return false;
    }
}

bool isMutexCode(int code)
{
    switch (code) {
    case CourseMark::OwnMutex:
    case 2001:
    case 2002:
    case 2003:
    case 2201:
    case 2202:
        return true;
    default:
        return false;
    }
}

// Scans from the top, so the first of several equal ids wins. A table without an "id" field also
// gives -1, so callers need just one check.
int rowOfId(const TQMemTable &t, int id)
{
    const int f = t.FieldIndex(QStringLiteral("id"));
    if (f < 0)
        return -1;
    const int n = t.RecordCount();
    for (int i = 0; i < n; ++i) {
        if (t.RowValue(i, f).toInt() == id)
            return i;
    }
    return -1;
}
} // namespace CourseCellRows
