#pragma once
// The registry keeps the first "asPrintAPI" handler of the process, so the
// tests of this program install one handler that hands each call to what
// the running test routes it to: a recorder, the real report service, or
// nothing.
#include "core/api/ApiRegistry.h"
#include "core/api/QMsgPack.h"

#include <functional>

using TPrintRoute = std::function<void(TQMsgPack &, TQMsgPack &)>;

inline TPrintRoute &PrintRoute()
{
    static TPrintRoute route;
    static const bool installed = [] {
        RegisterApi(QStringLiteral("asPrintAPI"), [](TQMsgPack &rq, TQMsgPack &rs) {
            if (route)
                route(rq, rs);
        });
        return true;
    }();
    (void)installed;
    return route;
}
