/*
 * Runs the client side of the remote protocol: it connects, logs in and exchanges one packed,
 * compressed and framed request for one reply. Connect stores its parameters, opens the connection
 * and calls Login, which sends its request through Call like any other; Reconnect repeats this
 * with the stored values. m_callLock keeps whole exchanges apart, while m_lock guards the stored
 * parameters and the last message for short moments, so these can be read while a call is waiting
 * on the network.
 */
#include "core/net/RemoteServer.h"

#include "core/api/QMsgPack.h"
#include "core/db/UserInfo.h"
#include "core/net/CompressTools.h"
#include "core/net/CustomCoder.h"
#include "core/net/NetError.h"

#include <QNetworkInterface>

namespace
{
QString key(const char *k)
{
    return QString::fromLatin1(k);
}
} // namespace

TRemoteServer::TRemoteServer() = default;

TRemoteServer::~TRemoteServer()
{
    Disconnect();
}

bool TRemoteServer::Connect(const QString &host, const QString &userName, const QString &password,
                            const QString &authUser, const QString &authCode, const QString &captcha,
                            int port, QString &error)
{
    // Held through Login and the Call inside it, which both lock it again in this thread, so
    // m_callLock has to be a recursive mutex. Holding it throughout keeps another thread's call
    // from going out between connecting and logging in.
    std::lock_guard call(m_callLock);
    error.clear();
    {
        // Stored before the attempt, so Reconnect can repeat it even when this one fails.
        std::lock_guard g(m_lock);
        m_host = host;
        m_userName = userName;
        m_password = password;
        m_authUser = authUser;
        m_authCode = authCode;
        m_captcha = captcha;
        m_port = port;
    }
    m_coder.SetHost(host, port);
    try {
        m_coder.Connect();
    } catch (const ERemoteError &e) {
        error = e.Message();
        setLastMessage(error);
        return false;
    }
    if (!m_coder.Connected())
        return false;
    const bool ok = Login();
    if (!ok)
        error = LastMessage();
    return ok;
}

bool TRemoteServer::Reconnect()
{
    // Local copies let m_lock go before Connect, which takes it again to store the values. They
    // also keep Connect's reference parameters from naming the very fields it assigns.
    QString host, user, password, authUser, authCode, captcha, error;
    int port;
    {
        std::lock_guard g(m_lock);
        host = m_host;
        user = m_userName;
        password = m_password;
        authUser = m_authUser;
        authCode = m_authCode;
        captcha = m_captcha;
        port = m_port;
    }
    return Connect(host, user, password, authUser, authCode, captcha, port, error);
}

void TRemoteServer::Disconnect()
{
    m_coder.Disconnect();
}

bool TRemoteServer::IsConnected()
{
    if (!m_coder.Connected())
        return false;
    m_coder.Poll();
    // Asked again because the answer has to reflect the state after the poll, not before it.
    return m_coder.Connected();
}

void TRemoteServer::PollConnection()
{
    if (m_coder.Connected())
        m_coder.Poll();
}

void TRemoteServer::Call(TQMsgPack &request, TQMsgPack &response)
{
    std::lock_guard call(m_callLock);
    try {
        // Packed before the connection is touched, so a failure here sends nothing and leaves
        // pending input alone.
        const QByteArray payload = TCompressTools::Compress(request.ToMsgPack());
        // One request, one reply: input from before this request answers nothing of it.
        m_coder.DiscardPending();
        TCustomCoder::WritePacket(m_coder, payload);
        QByteArray reply;
        TCustomCoder::ReadPacket(m_coder, reply);
        // The response is loaded last, after the reply has been read and unpacked whole; a failure
        // before that leaves the caller's object as it was.
        response.LoadFromMsgPack(TCompressTools::Decompress(reply));
    } catch (const std::exception &e) {
        // Failures of every layer deriving from std::exception end here and leave as one
        // ERemoteError with the same prefix, so callers need to catch one type.
        const QString text = QStringLiteral("API执行错误: ") + QString::fromUtf8(e.what());
        setLastMessage(text);
        throw ERemoteError(text);
    }
}

bool TRemoteServer::Login()
{
    std::lock_guard call(m_callLock);
    TQMsgPack request, response;
    {
        // The block ends before Call, because a failing Call takes m_lock itself in
        // setLastMessage.
        std::lock_guard g(m_lock);
        request.SetString(key("cmd.funname"), QStringLiteral("asLogin"));
        request.SetString(key("cmd.username"), m_userName);
        request.SetString(key("cmd.password"), m_password);
        request.SetString(key("cmd.authuser"), m_authUser);
        request.SetString(key("cmd.authcode"), m_authCode);
        request.SetString(key("cmd.captcha"), m_captcha);
    }
    request.SetString(key("cmd.device_type"), QStringLiteral("pc"));
    request.SetString(key("cmd.usertype"), QStringLiteral("user"));
    request.SetString(key("cmd.mac_adr"), GetMacAddress());
    try {
        Call(request, response);
    } catch (const ERemoteError &) {
        return false; // Call left its text in LastMessage
    }
    // The user record is written after the server has accepted the login, so a refused login keeps
    // the previous values.
    if (response.AsBoolean(key("__result.result"))) {
        TUserInfo &u = UserInfo();
        u.id = response.AsInteger(key("__result.id"));
        u.group_id = response.AsInteger(key("__result.group_id"));
        u.company_id = response.AsInteger(key("__result.company_id"));
        u.partner_id = response.AsInteger(key("__result.partner_id"));
        u.is_inherit = response.AsInteger(key("__result.is_inherit"));
        u.partner_type = response.AsString(key("__result.partner_type"));
        u.partner_name = response.AsString(key("__result.partner_name"));
        return true;
    }
    const QString msg = response.AsString(key("__result.msg"));
    // A refusal without a text of its own still leaves a message, which Connect passes on as its
    // error.
    setLastMessage(msg.isEmpty() ? QStringLiteral("登录失败") : msg);
    return false;
}

// Takes the first interface that is up, running and not loopback and has a six-byte address:
// "0a:1b:2c:3d:4e:5f" becomes "0A-1B-2C-3D-4E-5F". With none found the result is empty, and Login
// sends it that way.
QString TRemoteServer::GetMacAddress()
{
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : all) {
        const auto f = i.flags();
        if (!f.testFlag(QNetworkInterface::IsUp) || !f.testFlag(QNetworkInterface::IsRunning) ||
            f.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString hw = i.hardwareAddress();
        // Six bytes written "xx:xx:xx:xx:xx:xx"; tunnels and the like have none.
        if (hw.size() != 17 || hw == QLatin1String("00:00:00:00:00:00"))
            continue;
        return hw.toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
    }
    return QString();
}

QString TRemoteServer::LastMessage() const
{
    // The copy is made while the lock is held, so a caller keeps its text when another thread sets
    // a new one.
    std::lock_guard g(m_lock);
    return m_lastMessage;
}

QString TRemoteServer::Host() const
{
    std::lock_guard g(m_lock);
    return m_host;
}

int TRemoteServer::Port() const
{
    std::lock_guard g(m_lock);
    return m_port;
}

void TRemoteServer::SetTimeouts(int connectMs, int readMs)
{
    m_coder.SetConnectTimeout(connectMs);
    m_coder.SetReadTimeout(readMs);
}

void TRemoteServer::setLastMessage(const QString &text)
{
    std::lock_guard g(m_lock);
    m_lastMessage = text;
}
