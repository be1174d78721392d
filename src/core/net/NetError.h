#pragma once
#include <QString>

#include <stdexcept>

// Raised by the framing, compression and client layers of the remote data
// server connection; what() holds the UTF-8 text shown to the user.
class ERemoteError : public std::runtime_error
{
public:
    explicit ERemoteError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};
