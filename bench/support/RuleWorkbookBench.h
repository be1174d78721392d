#pragma once
// The rule workbooks on the scheduled school: 1,000 teacher limit rows
// imported, and 500 teacher weekday exclusion rules exported. Each prints its
// figures; false with the reason when a step fails.
#include <QString>

class TScheduledSchool;

bool BenchLimitImport(TScheduledSchool &school, QString &msg);
bool BenchWeekdayMutexExport(TScheduledSchool &school, QString &msg);
// Once the import window opens: loads the workbook and confirms it; ok is
// cleared (and the window closed) when it cannot load.
void ImportOnceOpen(const QString &file, bool &ok);
