/*
 * Makes a type's name readable through the C++ ABI demangler, whose buffer must be released with
 * free; on failure the raw name is answered.
 */
#include "core/util/FreeObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace freeobject_detail
{

std::string readableClassName(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

} // namespace freeobject_detail
