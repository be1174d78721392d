/*
 * Maps action names to callables without regard to ASCII case, since storing and looking up both
 * go through Key. Register keeps an existing binding, while Rebind overwrites it or adds a new
 * one.
 */
#include "shell/baseforms/RegProc.h"

QString TRegProc::Key(const QString &name)
{
    QString k = name;
    for (QChar &c : k) {
        // Independent of the locale: "EditRow" becomes "editrow", while "Ä" stays as it is.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return k;
}

void TRegProc::Register(const QString &name, TMethod method)
{
    if (name.isEmpty() || !method)
        return;
    const QString k = Key(name);
    if (!FMethods.contains(k))
        FMethods.insert(k, std::move(method));
}

void TRegProc::Rebind(const QString &name, TMethod method)
{
    // An empty method is ignored, so it cannot be used to remove a binding.
    if (name.isEmpty() || !method)
        return;
    FMethods.insert(Key(name), std::move(method));
}

bool TRegProc::Exists(const QString &name) const
{
    return FMethods.contains(Key(name));
}

void TRegProc::Call(const QString &name) const
{
    const auto it = FMethods.constFind(Key(name));
    if (it == FMethods.constEnd())
        return;
    // A copy: the method may re-register actions or free its form's registry.
    const TMethod m = it.value();
    m();
}
