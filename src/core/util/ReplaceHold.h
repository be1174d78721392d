#pragma once
// A hold on a file that a write is about to replace, for as long as the
// replacing takes. A file another holder has locked (a running copy of the
// program keeps its open project locked) is in use and must be left as it
// is. While held, the file is locked itself, so that an opener's lock fails
// and nobody opens it in the moment it is replaced. A missing file needs
// no hold.
#include <QString>

class TReplaceHold
{
public:
    explicit TReplaceHold(const QString &target);
    ~TReplaceHold();
    TReplaceHold(const TReplaceHold &) = delete;
    TReplaceHold &operator=(const TReplaceHold &) = delete;

    // Someone else has the file locked: it must not be replaced.
    bool InUse() const { return m_inUse; }

private:
    int m_fd = -1;
    bool m_inUse = false;
};

// "文件正由另一个程序使用，未覆盖：<path>".
QString FileInUseText(const QString &path);
// "课表文件正由另一个程序使用，未覆盖：<path>".
QString ProjectInUseText(const QString &path);
