#include "engine/base/ThreadStart.h"

#include <algorithm>

#include "engine/base/EngineFormat.h"

namespace engine
{

std::string ThreadsShortText(int wanted, int started)
{
    return StrFormat("内存不足，无法启动%d个排课线程，已改用%d个线程继续排课", wanted, std::max(started, 1));
}

} // namespace engine
