#pragma once
#include "core/net/TcpClientCoder.h"

#include <QString>

#include <mutex>

class TQMsgPack;

// The client of one remote data server: holds the connection data, connects
// and logs in, and exchanges request and response documents (MsgPack, zlib,
// one frame each way). Calls may come from any thread; each blocks until the
// answer or the time-out.
//
// The password travels as typed, as the server's protocol requires; it is
// never logged nor shown.
class TRemoteServer
{
public:
    TRemoteServer();
    ~TRemoteServer();

    TRemoteServer(const TRemoteServer &) = delete;
    TRemoteServer &operator=(const TRemoteServer &) = delete;

    // Stores the values, connects and logs in. False with the reason in
    // error (and LastMessage) when the connection or the login fails.
    bool Connect(const QString &host, const QString &userName, const QString &password,
                 const QString &authUser, const QString &authCode, const QString &captcha, int port,
                 QString &error);
    // Connect with the stored values.
    bool Reconnect();
    void Disconnect();
    // Connected, also after a look for input that notices a closed peer.
    bool IsConnected();
    void PollConnection();

    // One exchange. A failure of any step (connection, frame, checksum,
    // decompression, document) sets LastMessage to "API执行错误: " and the
    // reason and is raised as ERemoteError with that text; the response then
    // holds what it held before.
    void Call(TQMsgPack &request, TQMsgPack &response);

    // "asLogin" with the stored values; on success fills the current-user
    // record. Called by Connect.
    bool Login();

    // The first running, non-loopback network adapter's hardware address as
    // "00-1A-2B-3C-4D-5E", or empty.
    static QString GetMacAddress();

    QString LastMessage() const;
    QString Host() const;
    int Port() const;
    void SetTimeouts(int connectMs, int readMs);
    // Ends an exchange in progress at once and refuses later ones (shut-down).
    void Abort() { m_coder.Abort(); }

private:
    void setLastMessage(const QString &text);

    mutable std::mutex m_lock;       // guards the stored values and the message
    std::recursive_mutex m_callLock; // one exchange at a time (Connect logs in inside it)
    QString m_host;
    QString m_userName;
    QString m_password;
    QString m_authUser;
    QString m_authCode;
    QString m_captcha;
    int m_port = 0;
    QString m_lastMessage;
    TIdTCPClientCoder m_coder{true};
};
