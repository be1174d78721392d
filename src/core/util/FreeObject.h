#pragma once
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace freeobject_detail
{
std::string readableClassName(const std::type_info &type);
}

// Frees an object that may be unassigned. A destructor that throws (declared
// noexcept(false)) is reported as std::runtime_error carrying the object's
// class name; the first exception is dropped. The caller's pointer is not
// cleared.
template <class T> void FreeObject(T *obj)
{
    if (!obj)
        return;
    // The name is taken before the object is gone.
    const std::string name = freeobject_detail::readableClassName(typeid(*obj));
    try {
        delete obj;
    } catch (...) {
        throw std::runtime_error(name);
    }
}

// FreeObject on each, first to last.
template <class T> void FreeObjects(std::initializer_list<T *> objs)
{
    for (T *o : objs)
        FreeObject(o);
}
