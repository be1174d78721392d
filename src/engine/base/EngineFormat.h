#pragma once
// printf-style formatting into std::string (UTF-8) for the engine's texts.

#include <cstdarg>
#include <string>

namespace engine
{

std::string StrFormat(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace engine
