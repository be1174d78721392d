/*
 * Keeps named handlers and passes calls to them, so that callers need only a name and two message
 * documents. The free functions forward to the one global registry, and the client routines below
 * build a request, call by name and fall back to a fixed value unless the response reports
 * success. An unregistered name leaves the response empty, so it ends in the same fallback.
 */
#include "core/api/ApiRegistry.h"

#include "core/util/StrUtils.h"

#include <mutex>

QString TApiProc::key(const QString &name)
{
    return AsciiLower(name);
}

void TApiProc::RegisterApi(const QString &name, TApiHandler handler)
{
    if (name.isEmpty() || !handler)
        return;
    const QString k = key(name);
    std::unique_lock guard(m_lock);
    if (!m_handlers.contains(k))
        m_handlers.insert(k, std::move(handler));
}

void TApiProc::CallApi(const QString &name, TQMsgPack &request, TQMsgPack &response) const
{
    TApiHandler h;
    {
        std::shared_lock guard(m_lock);
        const auto it = m_handlers.constFind(key(name));
        if (it == m_handlers.constEnd())
            return;
        // The handler is copied so that it runs after the lock is released. Run under the shared
        // lock, a handler that registers another name would wait for itself.
        h = it.value();
    }
    h(request, response);
}

bool TApiProc::IsRegistered(const QString &name) const
{
    std::shared_lock guard(m_lock);
    return m_handlers.contains(key(name));
}

TApiProc &TApiProc::Global()
{
    // Created on first use, so registrations made during static initialisation find it ready.
    static TApiProc registry;
    return registry;
}

void RegisterApi(const QString &name, TApiHandler handler)
{
    TApiProc::Global().RegisterApi(name, std::move(handler));
}

void CallApi(const QString &name, TQMsgPack &request, TQMsgPack &response)
{
    TApiProc::Global().CallApi(name, request, response);
}

void *GetImageList(const QString &name)
{
    TQMsgPack request, response;
    request.SetString(QStringLiteral("cmd.funname"), name);
    CallApi(QStringLiteral("asGetImageList"), request, response);
    if (!response.ResultOk())
        return nullptr;
    return response.AsObject<void>(QStringLiteral("__result.ToolsImageList"));
}

void *GetToolsImageList()
{
    return GetImageList(QStringLiteral("ToolsImageList"));
}

void *GetTreeImageList()
{
    return GetImageList(QStringLiteral("TreeImageList"));
}

int GetDesignTimePPI()
{
    TQMsgPack request, response;
    CallApi(QStringLiteral("asGetDesignTimePPI"), request, response);
    if (!response.ResultOk())
        return 0;
    return response.AsInteger(QStringLiteral("__result.DesignTimePPI"));
}

int GetNumFieldBit(const QString &fieldName)
{
    TQMsgPack request, response;
    request.SetString(QStringLiteral("cmd.Fieldname"), fieldName);
    CallApi(QStringLiteral("asIsNumFieldBit"), request, response);
    if (!response.ResultOk())
        return 2;
    return response.AsInteger(QStringLiteral("__result.FieldBit"));
}
