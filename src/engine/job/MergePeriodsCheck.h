#pragma once
// The active merged classes whose counts give no period a week: the run
// would place their members apart, as if they were never merged.
#include <QStringList>

// Each such merged class by its member text (its name when that is empty),
// in display order; false when they could not be read.
bool MergedClassesWithoutPeriods(QStringList &names);
