#pragma once
#include "core/db/DbConnections.h"
#include "core/db/ImageList.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class TQMsgPack;
class TRemoteClients;
class TWeekGate;

// The data centre: created first at start-up and destroyed last. It owns
// every database connection of the program (TDbConnections), registers the
// named API handlers through which everything else reaches
// connections, image lists and data, opens and closes the project database
// and performs the local login.
//
// The command processor that executes data requests on a project connection
// is plugged in with SetProcessor(); until one is set, data requests get no
// answer. Remote mode exists and is off; nothing switches it on.
class TDBControl : public QObject, public TDbConnections
{
    Q_OBJECT
public:
    // Executes one data request on the project connection of a slot
    // (connectapi 1 or 2), filling the response.
    using TProcessor = std::function<void(TUniConnection *connection, int connectapi, TQMsgPack &request,
                                          TQMsgPack &response)>;
    // One call to the remote data server of a slot (only in remote mode).
    using TRemoteCall = std::function<void(int connectapi, TQMsgPack &request, TQMsgPack &response)>;

    // Creates the data folder, opens the configuration database (the public
    // and report databases open at their first use; each gets its tables
    // when missing) and registers the named handlers. A side database that
    // cannot be opened is reported with a plain message and stays unusable.
    explicit TDBControl(QObject *parent = nullptr);
    ~TDBControl() override;

    // The data centre of the process (the last one created), or nullptr.
    static TDBControl *Current();

    // ---- plug-ins ----
    void SetProcessor(TProcessor processor);
    void SetRemoteCall(TRemoteCall call);
    // The shell's view registration, re-run by "asRegClassAPI".
    static void SetRegisterViews(std::function<void()> fn);
    bool RemoteMode() const { return m_remoteMode; }
    // The remote data server clients of slots 1 and 2 and their heartbeat;
    // null until InstallRemoteClients has attached them.
    TRemoteClients *RemoteClients() const { return m_remoteClients.get(); }
    void AttachRemoteClients(std::shared_ptr<TRemoteClients> clients);
    // For tests only: nothing in the program switches remote mode on.
    void SetRemoteModeForTests(bool on) { m_remoteMode = on; }

    // ---- named handlers ----
    void DoLocalAPI(TQMsgPack &request, TQMsgPack &response);
    void DoRegClassAPI(TQMsgPack &request, TQMsgPack &response);
    void DoGetImageList(TQMsgPack &request, TQMsgPack &response);
    // "cmd.dsData" carries a QList<TExceptModelRow>* ("asUpdateExceptModel")
    // or a QList<TModelFieldSQLRow>* ("asUpdateModelFieldSQL").
    void DoModelAPI(TQMsgPack &request, TQMsgPack &response);
    void DoIsNumFieldBit(TQMsgPack &request, TQMsgPack &response);
    void DoDBCommonAPI(TQMsgPack &request, TQMsgPack &response);

    // Image lists handed out by "asGetImageList".
    TImageList ilBaseTools{QStringLiteral("ilBaseTools")};
    TImageList ilBaseToolsBig{QStringLiteral("ilBaseToolsBig")};
    TImageList ilVst{QStringLiteral("ilVst")};
    TImageList ImageList1{QStringLiteral("ImageList1")};
    TImageList imgFRtools{QStringLiteral("imgFRtools")};
    TImageList imgTools{QStringLiteral("imgTools")};

protected:
    // Loads the model catalogue of a project file that has just been opened,
    // and sets the week gate on its connection.
    bool LoadProjectModel(TUniConnection *connection, int slot, QString &msg) override;

private:
    void LocalLogin(TQMsgPack &request, TQMsgPack &response);
    void RemoteExecute(TQMsgPack &request, TQMsgPack &response);
    void RemoteOpen(TQMsgPack &request, TQMsgPack &response);
    static void registerHandlers();

    bool m_remoteMode = false;
    std::mutex m_remoteLock;
    TProcessor m_processor;
    TRemoteCall m_remoteCall;
    // Shared only for its type-erased deleter: the data centre then does not
    // link the network clients, and programs that never attach them load no
    // network library.
    std::shared_ptr<TRemoteClients> m_remoteClients;
    // The week gate of each project slot; set on the connection at every
    // open, since a connection drops its watcher when its file closes.
    std::unique_ptr<TWeekGate> m_weekGates[2];
};

// Plugs one processor per project slot (1 and 2) into the data centre's
// "asDBCommonAPI" hook. The processors live as long as the data centre's
// processor hook keeps them (they are owned by the installed function).
void InstallMainClientParsers(TDBControl &control);
