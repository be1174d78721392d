#pragma once

#include <QString>
#include <stdexcept>

// Raised by the in-memory tables for misuse and bad input (unknown field,
// malformed filter, value of the wrong kind, corrupt saved bytes, ...).
// The message is a plain text fit to show to the user.
class EDatabaseError : public std::runtime_error
{
public:
    explicit EDatabaseError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};
