#include "core/util/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
constexpr int kRandomChars = 6; // QTemporaryFile's "XXXXXX"

bool IsLeftover(const QString &entry, const QString &name)
{
    if (entry == name + QStringLiteral(".part"))
        return true;
    const QString prefix = QLatin1Char('.') + name + QLatin1Char('.');
    if (!entry.startsWith(prefix) || entry.size() != prefix.size() + kRandomChars)
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i)
        if (!entry[i].isLetterOrNumber() || entry[i].unicode() > 0x7F)
            return false;
    return true;
}
} // namespace

TReplacingFile::TReplacingFile(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
{
    const QFileInfo fi(m_target);
    const QDir folder = fi.absoluteDir();
    const QString name = fi.fileName();
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (IsLeftover(entry, name))
            QFile::remove(folder.filePath(entry));
}

TReplacingFile::~TReplacingFile()
{
    if (!m_committed && !m_temp.isEmpty())
        QFile::remove(m_temp);
}

bool TReplacingFile::Open(QString &error)
{
    const QFileInfo fi(m_target);
    QTemporaryFile temp(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        error = temp.errorString();
        return false;
    }
    m_temp = temp.fileName();
    return true;
}

bool TReplacingFile::Commit(QString &error)
{
    QFile written(m_temp);
    if (!written.open(QIODevice::ReadWrite)) {
        error = written.errorString();
        return false;
    }
    if (fdatasync(written.handle()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    written.close();
    const QFileInfo old(m_target);
    written.setPermissions(old.exists()
                               ? old.permissions()
                               : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // rename() replaces the target in one step; QFile::rename would not
    // overwrite it.
    if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_committed = true;
    return true;
}
