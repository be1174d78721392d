/*
 * Formats into a stack buffer first and runs a second pass only for texts of 256 bytes or more.
 */
#include "engine/base/EngineFormat.h"

#include <cstdio>
#include <vector>

namespace engine
{

std::string StrFormat(const char *fmt, ...)
{
    char buf[256];
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The first vsnprintf consumes args, so the second pass needs its own copy.
    va_copy(copy, args);
    int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        return std::string();
    }
    if (size_t(n) < sizeof buf) {
        va_end(copy);
        return std::string(buf, size_t(n));
    }
    std::string out(size_t(n), '\0');
    std::vsnprintf(out.data(), size_t(n) + 1, fmt, copy);
    va_end(copy);
    return out;
}

} // namespace engine
