/*
 * Delivers a text to the installed handler or, without one, to the message box; a mutex guards the
 * handler.
 */
#include "core/db/DbNotice.h"

#include "core/notice/Messages.h"

#include <mutex>

namespace
{
std::mutex &lock()
{
    static std::mutex m;
    return m;
}
DbNotice::THandler &handler()
{
    static DbNotice::THandler h;
    return h;
}
} // namespace

namespace DbNotice
{

void SetHandler(THandler h)
{
    std::lock_guard g(lock());
    handler() = std::move(h);
}

void Show(const QString &text)
{
    // Copied under the lock but called after it, so a handler may itself call Show or SetHandler
    // without deadlocking.
    THandler h;
    {
        std::lock_guard g(lock());
        h = handler();
    }
    if (h)
        h(text);
    else
        ShowMessageBox(text);
}

} // namespace DbNotice
