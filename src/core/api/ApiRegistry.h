#pragma once
#include "core/api/QMsgPack.h"

#include <QHash>
#include <QString>

#include <functional>
#include <shared_mutex>

// A named API handler: fills Response from Request; answers nothing itself.
using TApiHandler = std::function<void(TQMsgPack &request, TQMsgPack &response)>;

// The registry of named API handlers. Providers register under a name at
// creation; clients call the name with a request and a response document.
// Names are compared in lower case; the first registration of a name wins.
class TApiProc
{
public:
    // Nothing is registered for an empty name or an empty handler, nor when
    // the lower-case name is already taken.
    void RegisterApi(const QString &name, TApiHandler handler);

    // Method-pointer form: obj->*method(request, response).
    template <class T>
    void RegisterApi(const QString &name, T *obj, void (T::*method)(TQMsgPack &, TQMsgPack &))
    {
        if (!obj || !method)
            return;
        RegisterApi(name, [obj, method](TQMsgPack &rq, TQMsgPack &rs) { (obj->*method)(rq, rs); });
    }

    // Runs the handler synchronously on the caller's thread; an unknown name
    // returns at once and leaves the response untouched. Exceptions of the
    // handler reach the caller.
    void CallApi(const QString &name, TQMsgPack &request, TQMsgPack &response) const;

    bool IsRegistered(const QString &name) const;

    // The one registry of the process.
    static TApiProc &Global();

private:
    static QString key(const QString &name);

    mutable std::shared_mutex m_lock; // written at start-up, read from any thread later
    QHash<QString, TApiHandler> m_handlers;
};

// The global registry's routines.
void RegisterApi(const QString &name, TApiHandler handler);
template <class T> void RegisterApi(const QString &name, T *obj, void (T::*method)(TQMsgPack &, TQMsgPack &))
{
    TApiProc::Global().RegisterApi(name, obj, method);
}
void CallApi(const QString &name, TQMsgPack &request, TQMsgPack &response);

// Client routines: each builds its own documents and reads the answer only
// when "__result.result" exists and is True.
void *GetImageList(const QString &name);      // "__result.ToolsImageList" of "asGetImageList", else nullptr
void *GetToolsImageList();                    // GetImageList("ToolsImageList")
void *GetTreeImageList();                     // GetImageList("TreeImageList")
int GetDesignTimePPI();                       // "asGetDesignTimePPI", else 0
int GetNumFieldBit(const QString &fieldName); // "asIsNumFieldBit", else 2
