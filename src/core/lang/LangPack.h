#pragma once
// The language pack: a list of interface languages, each with its own table
// of translations, and the current language. The program ships one language,
// its own Chinese texts, so by default every text translates to itself.
#include <QHash>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

class TLangPack
{
public:
    TLangPack();

    static TLangPack &Global();

    // Adds a language with its translations; answers its index.
    int AddLanguage(const QString &name, const QHash<QString, QString> &texts);
    QStringList Languages() const;
    int Count() const;

    // -1 when there is no current language.
    int ActiveIndex() const;
    // An index outside the list is ignored (a stale stored choice keeps the
    // current language).
    void SetActiveIndex(int index);

    // The current language's translation of key, or key itself.
    QString Translate(const QString &key) const;

    // Back to the one built-in language (tests).
    void Reset();

private:
    mutable QReadWriteLock m_lock;
    QStringList m_names;
    QList<QHash<QString, QString>> m_texts;
    int m_active = -1;
};
