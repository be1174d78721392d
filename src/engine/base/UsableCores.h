#pragma once

namespace engine
{

// The cores this process may run on: the affinity mask when the system gives
// one (taskset, cgroups), else the machine's count. Never below 1.
int UsableCores();

} // namespace engine
