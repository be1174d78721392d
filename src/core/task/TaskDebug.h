#pragma once
// The debug settings that run background work on the GUI thread instead
// ("aschkdebug" of the project settings, "asscheduledebug" of the local
// settings). The settings objects plug their reader in; until then, and in
// tests, switches are set here directly.
#include <QString>

#include <functional>

namespace TaskDebug
{

using TReader = std::function<bool(const QString &name)>;

void SetReader(TReader reader);               // empty: back to the switches set here
void SetSwitch(const QString &name, bool on); // used when no reader is set
bool IsOn(const QString &name);

} // namespace TaskDebug
