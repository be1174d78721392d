#pragma once
// Why a file could not be read or written, in the program's words. SQLite,
// the C library and the workbook writer each say it in their own English
// (with the statement or the call that failed); every road that shows such
// a failure to the user takes its words from here, and what the library
// said goes to the developers' log.
#include <QString>

enum class TStorageFailure {
    None,      // not a failure of the disk or the file: said as it is
    DiskFull,  // 磁盘空间不足
    ReadOnly,  // 文件只读
    Denied,    // 没有权限
    InUse,     // 文件正由另一个程序使用
    Changed,   // 文件被其他程序修改
    Missing,   // 文件或文件夹不存在
    Damaged,   // 文件已损坏
    DiskError, // 读写磁盘出错
};

QString StorageFailureText(TStorageFailure failure);

// The failure a C library error number names (None for 0 and for numbers
// that name no failure of the disk or the file).
TStorageFailure StorageFailureOfErrno(int code);

// The user's words for a failed file call with error number `code`: the
// failure's words, else "读写文件出错（错误码N）".
QString FileErrnoText(int code);

// A file another program changed while it was read: what was read is no
// table, and nothing of it was taken.
QString FileChangedText(const QString &path);

// What a library said of a failure the user is told in the program's
// words, for the developers' log.
void LogStorageFailure(const QString &told, const QString &libraryText);
