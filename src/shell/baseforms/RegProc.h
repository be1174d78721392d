#pragma once
// The named-action registry of a form: tool buttons, drop-down items and
// grid popup items meet the form's routines only through an action name.
#include <QHash>
#include <QString>

#include <functional>

class TRegProc
{
public:
    using TMethod = std::function<void()>;

    // Ignored for an empty name or an empty method; the first registration
    // of a (lower-cased) name wins.
    void Register(const QString &name, TMethod method);
    bool Exists(const QString &name) const;
    // Runs the method registered under the name; an unknown name does nothing.
    void Call(const QString &name) const;
    // Replaces the binding of a name (a derived form re-binding a base action).
    void Rebind(const QString &name, TMethod method);

    int Count() const { return int(FMethods.size()); }

    // Letters A to Z lower-cased, everything else as it stands.
    static QString Key(const QString &name);

private:
    QHash<QString, TMethod> FMethods;
};
