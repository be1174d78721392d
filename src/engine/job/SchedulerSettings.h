#pragma once
// The project settings the scheduler reads: the periods per part of the day
// and the week type. Reloaded from the project before every load.
#include <QString>

namespace SchedulerSettings {

// Reloads the project settings from the open project.
void Reload();
// A missing key reads 0 / empty text.
int GetInt(const QString &key);
QString GetStr(const QString &key);

} // namespace SchedulerSettings
