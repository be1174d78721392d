/*
 * Answers the program's named requests on behalf of the current data centre. The constructor
 * publishes the object and has the handlers registered; each handler looks up the current object
 * when called and forwards to one of its methods. Data requests pass through DoDBCommonAPI, which
 * chooses by exetype and mode between the plugged-in processor, the local login and the remote
 * call, the last under one lock. A request that nothing serves leaves its response untouched.
 * LoadProjectModel hangs a week gate on a project connection, and the destructor takes it off
 * again before the gates are destroyed.
 */
#include "core/service/DBControl.h"

#include "core/api/ApiRegistry.h"
#include "core/api/QMsgPack.h"
#include "core/audit/WeekGate.h"
#include "core/db/CustomDB.h"
#include "core/db/DbNotice.h"
#include "core/db/UserInfo.h"
#include "core/lang/LangText.h"
#include "core/model/ModelCatalogue.h"
#include "core/model/ModelMetadata.h"
#include "core/service/LanguageStore.h"

#include <atomic>

namespace
{

std::atomic<TDBControl *> g_current{nullptr};

std::function<void()> &registerViewsHook()
{
    // Built at the first call, so the hook can be set before a data centre exists, and it outlasts
    // each of them.
    static std::function<void()> fn;
    return fn;
}

QString key(const char *k)
{
    return QString::fromLatin1(k);
}

} // namespace

TDBControl::TDBControl(QObject *parent) : QObject(parent)
{
    // Published before the handlers are registered, so a handler called right afterwards finds
    // this object. A later data centre simply takes the place of an earlier one.
    g_current = this;
    RegisterPeriodTerms(); // the period terms turn into each other through the text lookup
    registerHandlers();
    m_remoteMode = false;
}

TDBControl::~TDBControl()
{
    m_remoteClients.reset(); // the heartbeat ends before what it reaches goes
    // The connections close after this object's members are gone.
    for (int slot = 1; slot <= 2; ++slot) {
        // The connection holds a bare pointer to the gate, which would dangle once m_weekGates is
        // destroyed. A hook that is not this object's own gate is left in place.
        TUniConnection *con = ProjectConnection(slot);
        if (con && con->TransactionHook() == m_weekGates[slot - 1].get())
            con->SetTransactionHook(nullptr);
    }
    TDBControl *self = this;
    // Clears the pointer only if it still names this object, so a newer data centre stays current.
    // The exchange needs a variable for the expected value because it overwrites it on a mismatch.
    g_current.compare_exchange_strong(self, nullptr);
}

TDBControl *TDBControl::Current()
{
    return g_current.load();
}

bool TDBControl::LoadProjectModel(TUniConnection *connection, int slot, QString &msg)
{
    // On failure the gate is not set, and msg carries the reason from the metadata loader.
    if (!InitModelMetadata(connection, slot, &msg))
        return false;
    // Every write of the week from now on passes the gate; the open's own
    // transaction (the template update) began before it and is not judged.
    if (slot == 1 || slot == 2) {
        // Slots 1 and 2 map to indexes 0 and 1. The gate is made at the slot's first open and
        // reused at later ones, so the pointer given to the connection stays valid between opens.
        std::unique_ptr<TWeekGate> &gate = m_weekGates[slot - 1];
        if (!gate)
            gate = std::make_unique<TWeekGate>();
        connection->SetTransactionHook(gate.get());
    }
    return true;
}

void TDBControl::registerHandlers()
{
    // Registered once per process; each handler serves the data centre that
    // exists when it is called (none: no answer).
    static std::once_flag once;
    std::call_once(once, [] {
        // The layers below reach the interface texts and the stored language
        // through what is handed to them here.
        TCustomDB::SetMessageTranslator(GetLangText);
        InstallLanguageStore();
        using Method = void (TDBControl::*)(TQMsgPack &, TQMsgPack &);
        const std::pair<const char *, Method> handlers[] = {
            {"asLocalAPI", &TDBControl::DoLocalAPI},           {"asRegClassAPI", &TDBControl::DoRegClassAPI},
            {"asGetImageList", &TDBControl::DoGetImageList},   {"asModelAPI", &TDBControl::DoModelAPI},
            {"asIsNumFieldBit", &TDBControl::DoIsNumFieldBit}, {"asDBCommonAPI", &TDBControl::DoDBCommonAPI},
        };
        for (const auto &entry : handlers) {
            // A plain copy: lambdas may not capture structured bindings before C++20 in clang 14.
            const Method method = entry.second;
            RegisterApi(QString::fromLatin1(entry.first), [method](TQMsgPack &rq, TQMsgPack &rs) {
                if (TDBControl *d = TDBControl::Current())
                    (d->*method)(rq, rs);
            });
        }
    });
}

// ---- plug-ins ----------------------------------------------------------------

void TDBControl::SetProcessor(TProcessor processor)
{
    m_processor = std::move(processor);
}

void TDBControl::AttachRemoteClients(std::shared_ptr<TRemoteClients> clients)
{
    m_remoteClients = std::move(clients);
}

void TDBControl::SetRemoteCall(TRemoteCall call)
{
    m_remoteCall = std::move(call);
}
void TDBControl::SetRegisterViews(std::function<void()> fn)
{
    registerViewsHook() = std::move(fn);
}

// ---- named handlers ----------------------------------------------------------

void TDBControl::DoLocalAPI(TQMsgPack &request, TQMsgPack &response)
{
    TUniConnection *con = SideConnection(request.AsString(key("cmd.conname")));
    if (!con)
        return;
    response.SetResult(true);
    // The caller gets a bare pointer; the connection still belongs to the data centre.
    response.SetObject(key("__result.Connection"), con);
}

void TDBControl::DoRegClassAPI(TQMsgPack &, TQMsgPack &)
{
    // Calling an empty std::function throws, so the request does nothing until a hook has been
    // set.
    if (registerViewsHook())
        registerViewsHook()();
}

void TDBControl::DoGetImageList(TQMsgPack &request, TQMsgPack &response)
{
    // Names are compared trimmed and in lower case: " ToolsImageList " finds ilBaseTools.
    const QString name = request.AsString(key("cmd.funname")).trimmed().toLower();
    const TImageList *list = nullptr;
    if (name == QLatin1String("toolsimagelist"))
        list = &ilBaseTools;
    else if (name == QLatin1String("toolsimagelistbig"))
        list = &ilBaseToolsBig;
    else if (name == QLatin1String("treeimagelist"))
        list = &ilVst;
    else if (name == QLatin1String("reportimagelist"))
        list = &imgFRtools;
    else if (name == QLatin1String("buttonimagelist"))
        list = &imgTools;
    if (!list)
        return;
    response.SetResult(true);
    // Whichever list was asked for, it comes back under this one key. The pointer refers to a
    // member and is valid as long as the data centre lives.
    response.SetObject(key("__result.ToolsImageList"), list);
}

void TDBControl::DoModelAPI(TQMsgPack &request, TQMsgPack &)
{
    // Unlike the image list names, this one must match exactly, case included. The rows stay the
    // caller's, and without them nothing is registered.
    const QString api = request.AsString(key("cmd.apiname"));
    if (api == QLatin1String("asUpdateExceptModel")) {
        if (auto *rows = request.AsObject<QList<TExceptModelRow>>(key("cmd.dsData")))
            RegisterMasterLineModels(*rows);
    } else if (api == QLatin1String("asUpdateModelFieldSQL")) {
        if (auto *rows = request.AsObject<QList<TModelFieldSQLRow>>(key("cmd.dsData")))
            RegisterModelFieldJoins(*rows);
    }
}

void TDBControl::DoIsNumFieldBit(TQMsgPack &request, TQMsgPack &response)
{
    // One field gets the answer 1. For other names the response carries no result, so the caller
    // has to treat a missing answer as "not special".
    if (request.AsString(key("cmd.Fieldname")).trimmed().toLower() != QLatin1String("weekly_class_hours"))
        return;
    response.SetResult(true);
    response.SetInteger(key("__result.FieldBit"), 1);
}

void TDBControl::DoDBCommonAPI(TQMsgPack &request, TQMsgPack &response)
{
    if (!request.Exists(key("exetype")))
        return;
    const QString exetype = request.AsString(key("exetype"));
    if (exetype == QLatin1String("asExecute")) {
        // The mode is tested before the slot, so the check for 1 or 2 below applies to local
        // requests alone.
        if (m_remoteMode) {
            RemoteExecute(request, response);
            return;
        }
        const int api = request.AsInteger(key("connectapi"));
        if ((api == 1 || api == 2) && m_processor)
            m_processor(ProjectConnection(api), api, request, response);
    } else if (exetype == QLatin1String("asOpen")) {
        if (m_remoteMode)
            RemoteOpen(request, response);
        else
            LocalLogin(request, response);
    }
}

void TDBControl::LocalLogin(TQMsgPack &request, TQMsgPack &response)
{
    // The login is turned into a processor command by writing the cmd.* keys into the caller's own
    // request, which keeps them afterwards. It runs on slot 1 whatever connectapi says.
    request.SetString(key("cmd.funname"), QStringLiteral("asLogin"));
    request.SetString(key("cmd.username"), request.AsString(key("username")));
    request.SetString(key("cmd.password"), request.AsString(key("password")));
    request.SetString(key("cmd.mac_adr"), QString());
    request.SetString(key("cmd.device_type"), QString());
    if (!m_processor)
        return;
    try {
        m_processor(ProjectConnection(1), 1, request, response);
    } catch (const std::exception &e) {
        // An exception is shown to the user and ends the login here, before the user data is
        // touched.
        DbNotice::Show(QString::fromUtf8(e.what()));
        return;
    }
    // A refused login leaves the ids of the previous user in place.
    if (response.ResultOk()) {
        UserInfo().id = response.AsInteger(key("__result.id"));
        UserInfo().group_id = response.AsInteger(key("__result.group_id"));
    }
}

// ---- remote mode (never switched on) -----------------------------------------

void TDBControl::RemoteExecute(TQMsgPack &request, TQMsgPack &response)
{
    // without the remote clients attached no call reaches a server
    if (!m_remoteCall) {
        response.SetResult(false, QStringLiteral("连接失败"));
        return;
    }
    // Anything but 2 means slot 1: a connectapi of 0 or 7 goes to slot 1 here, while the local
    // path gives it no answer.
    const int api = request.AsInteger(key("connectapi")) == 2 ? 2 : 1;
    // The retry runs under the same lock: exchanges with the server never overlap.
    std::lock_guard g(m_remoteLock);
    try {
        m_remoteCall(api, request, response);
    } catch (const std::exception &) {
        // The first failure is dropped; the client reconnects inside the call
        // and a second failure becomes the answer.
        try {
            m_remoteCall(api, request, response);
        } catch (const std::exception &e) {
            response.SetResult(false, QString::fromUtf8(e.what()));
        }
    }
}

void TDBControl::RemoteOpen(TQMsgPack &request, TQMsgPack &response)
{
    // Starts from a cleared, failed response, so an old answer in it cannot pass for a successful
    // open.
    response.Clear();
    response.SetResult(false);
    if (m_remoteCall) {
        const int api = request.AsInteger(key("connectapi")) == 2 ? 2 : 1;
        std::lock_guard g(m_remoteLock);
        // One attempt only, unlike RemoteExecute(). An exception goes on to the caller, and the
        // guard releases the lock on the way.
        m_remoteCall(api, request, response);
    }
    // The general text fills in only when the failure brought no message, so a server's own reason
    // is kept.
    if (!response.ResultOk() && response.ResultMsg().isEmpty())
        response.SetString(key("__result.msg"), QStringLiteral("连接失败"));
}
