/*
 * Keeps parallel lists of language names and translation tables and one index into both; a
 * read-write lock guards all three. Translate() looks a text up in the active table and falls back
 * to the text itself.
 */
#include "core/lang/LangPack.h"

TLangPack::TLangPack()
{
    Reset();
}

TLangPack &TLangPack::Global()
{
    static TLangPack pack;
    return pack;
}

int TLangPack::AddLanguage(const QString &name, const QHash<QString, QString> &texts)
{
    QWriteLocker lock(&m_lock);
    m_names.append(name);
    m_texts.append(texts);
    return int(m_names.size()) - 1;
}

QStringList TLangPack::Languages() const
{
    QReadLocker lock(&m_lock);
    return m_names;
}

int TLangPack::Count() const
{
    QReadLocker lock(&m_lock);
    return int(m_names.size());
}

int TLangPack::ActiveIndex() const
{
    QReadLocker lock(&m_lock);
    return m_active;
}

void TLangPack::SetActiveIndex(int index)
{
    QWriteLocker lock(&m_lock);
    if (index >= 0 && index < m_names.size())
        m_active = index;
}

QString TLangPack::Translate(const QString &key) const
{
    QReadLocker lock(&m_lock);
    if (m_active < 0 || m_active >= m_texts.size())
        return key;
    return m_texts.at(m_active).value(key, key);
}

void TLangPack::Reset()
{
    // The constructor runs this too, so entry 0 exists from the start; its empty table makes each
    // text translate to itself.
    QWriteLocker lock(&m_lock);
    m_names = {QStringLiteral("简体中文")};
    m_texts = {QHash<QString, QString>()};
    m_active = 0;
}
