/*
 * Sorts C library error numbers into a few kinds of failure and gives each kind one fixed wording.
 * The path runs from number to kind to words, and a number without a kind is shown as the number
 * itself. Changed and Damaged come from no error number here, so a caller has to pick them itself.
 */
#include "core/util/StorageWords.h"

#include <QDebug>
#include <QDir>

#include <cerrno>

QString StorageFailureText(TStorageFailure failure)
{
    // There is no default case, so a compiler that checks switches over enums can point out a kind
    // added without words.
    switch (failure) {
    case TStorageFailure::None:
        break;
    case TStorageFailure::DiskFull:
        return QStringLiteral("磁盘空间不足");
    case TStorageFailure::ReadOnly:
        return QStringLiteral("文件只读");
    case TStorageFailure::Denied:
        return QStringLiteral("没有权限");
    case TStorageFailure::InUse:
        return QStringLiteral("文件正由另一个程序使用");
    case TStorageFailure::Changed:
        return QStringLiteral("文件被其他程序修改");
    case TStorageFailure::Missing:
        return QStringLiteral("文件或文件夹不存在");
    case TStorageFailure::Damaged:
        return QStringLiteral("文件已损坏");
    case TStorageFailure::DiskError:
        return QStringLiteral("读写磁盘出错");
    }
    return QString();
}

TStorageFailure StorageFailureOfErrno(int code)
{
    switch (code) {
    case ENOSPC:
    // A used-up quota and a file over the size limit are told as a full disk too.
    case EDQUOT:
    case EFBIG:
        return TStorageFailure::DiskFull;
    case EROFS:
        return TStorageFailure::ReadOnly;
    case EACCES:
    case EPERM:
        return TStorageFailure::Denied;
    case EBUSY:
    case ETXTBSY:
        return TStorageFailure::InUse;
    case ENOENT:
    case ENOTDIR:
        return TStorageFailure::Missing;
    case EIO:
        return TStorageFailure::DiskError;
    default:
        return TStorageFailure::None;
    }
}

QString FileErrnoText(int code)
{
    const TStorageFailure failure = StorageFailureOfErrno(code);
    if (failure != TStorageFailure::None)
        return StorageFailureText(failure);
    // On Linux, EMFILE is 24 and has no kind of its own, so it reads "读写文件出错（错误码24）".
    return QStringLiteral("读写文件出错（错误码%1）").arg(code);
}

QString FileChangedText(const QString &path)
{
    // Both texts go in with one arg() call, so a path that itself contains "%1" is left as it is.
    return QStringLiteral("%1，未导入：%2")
        .arg(StorageFailureText(TStorageFailure::Changed), QDir::toNativeSeparators(path));
}

void LogStorageFailure(const QString &told, const QString &libraryText)
{
    // noquote() writes the texts without the quotation marks and escapes QDebug puts around a
    // QString.
    qWarning().noquote() << told << "<-" << libraryText;
}
