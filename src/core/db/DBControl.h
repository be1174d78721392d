#pragma once
#include "core/db/ImageList.h"
#include "core/db/UniConnection.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class TQMsgPack;
class TRemoteClients;

// The data centre: created first at start-up and destroyed last. It owns
// every database connection of the program (the three side databases in the
// data folder, the project file of slot 1 and of slot 2, a spare connection),
// registers the named API handlers through which everything else reaches
// connections, image lists and data, opens and closes the project database
// and performs the local login.
//
// The command processor that executes data requests on a project connection
// is plugged in with SetProcessor(); until one is set, data requests get no
// answer. Remote mode exists and is off; nothing switches it on.
class TDBControl : public QObject
{
    Q_OBJECT
public:
    // Executes one data request on the project connection of a slot
    // (connectapi 1 or 2), filling the response.
    using TProcessor = std::function<void(TUniConnection *connection, int connectapi, TQMsgPack &request,
                                          TQMsgPack &response)>;
    // One call to the remote data server of a slot (only in remote mode).
    using TRemoteCall = std::function<void(int connectapi, TQMsgPack &request, TQMsgPack &response)>;

    // Creates the data folder, opens the side databases (creating their
    // tables) and registers the named handlers. A side database that cannot
    // be opened is reported with a plain message and stays unusable.
    explicit TDBControl(QObject *parent = nullptr);
    ~TDBControl() override;

    // The data centre of the process (the last one created), or nullptr.
    static TDBControl *Current();

    // ---- project database ----
    // Opens a project file on slot 1 or 2: exclusive, full synchronous
    // writes, delete journal, page key; foreign keys on; the integrity check
    // must answer "ok"; then the model catalogue of the slot is loaded.
    // Failures are shown as a plain message and answer false; the file is
    // left as it was.
    bool OpenProjectDatabase(const QString &fileName, int slot);
    // The same, answering the message instead of showing it.
    bool OpenProjectDatabase(const QString &fileName, int slot, QString &msg);
    void SetProjectConnected(bool value, int slot);
    // Runs "PRAGMA optimize;" and closes the slot's project connection.
    void CloseProjectDatabase(int slot);
    // Sets the file, page cipher, key and salt and the open options of a
    // project connection (also for code that writes a new project file).
    static void ConfigureProjectConnection(TUniConnection &connection, const QString &fileName);

    // ---- connections ----
    TUniConnection *ProjectConnection(int slot) const; // nullptr for other slots
    TUniConnection *PublicConnection() const { return m_public.get(); }
    TUniConnection *ConfigConnection() const { return m_config.get(); }
    TUniConnection *ReportConnection() const { return m_report.get(); }
    TUniConnection *TemplateConnection() const { return m_template.get(); }
    TUniConnection *TempConnection() const { return m_temp.get(); }
    QString ProgramFolder() const { return m_programFolder; } // ends with '/'

    // ---- plug-ins ----
    void SetProcessor(TProcessor processor);
    void SetRemoteCall(TRemoteCall call);
    // The shell's view registration, re-run by "asRegClassAPI".
    static void SetRegisterViews(std::function<void()> fn);
    bool RemoteMode() const { return m_remoteMode; }
    // The remote data server clients of slots 1 and 2 and their heartbeat.
    TRemoteClients &RemoteClients() const { return *m_remoteClients; }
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

    // The side databases, in the order of creation; public for the tests.
    bool OpenPublicDatabase();
    bool OpenConfigDatabase();
    bool OpenReportDatabase();

private:
    void LocalLogin(TQMsgPack &request, TQMsgPack &response);
    void RemoteExecute(TQMsgPack &request, TQMsgPack &response);
    void RemoteOpen(TQMsgPack &request, TQMsgPack &response);
    bool openSide(TUniConnection &connection, const QString &file, TCipher cipher, const QByteArray &key,
                  const QString &script);
    static void registerHandlers();

    bool m_remoteMode = false;
    std::mutex m_remoteLock;
    QString m_programFolder;

    std::unique_ptr<TUniConnection> m_project1;
    std::unique_ptr<TUniConnection> m_project2;
    std::unique_ptr<TUniConnection> m_public;
    std::unique_ptr<TUniConnection> m_config;
    std::unique_ptr<TUniConnection> m_report;
    std::unique_ptr<TUniConnection> m_template;
    std::unique_ptr<TUniConnection> m_temp;

    TProcessor m_processor;
    TRemoteCall m_remoteCall;
    std::unique_ptr<TRemoteClients> m_remoteClients;
};
