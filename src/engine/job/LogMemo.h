#pragma once
// The rich log memo a scheduling job writes its report into. The job runs
// without widgets (often on a background task); the window gives it a memo
// that carries each change to its control on the interface thread, tests
// and benchmarks a plain list of lines.
#include <QMutex>
#include <QString>
#include <QStringList>

class TLogMemo
{
public:
    virtual ~TLogMemo() = default;
    virtual void AppendLine(const QString &text) = 0;
    // index 0 puts the line at the top.
    virtual void InsertLine(int index, const QString &text) = 0;
    virtual void Clear() = 0;
    // Colours every openMark + passage + closeMark; rgb as 0xRRGGBB.
    virtual void HighlightBetween(const QString &openMark, const QString &closeMark, quint32 rgb) = 0;
    // Selection to the start, focus to the memo.
    virtual void FocusStart() = 0;
};

// A memo of plain lines, safe to write from the job's thread and read from
// another. Colours and focus do not apply to it.
class TStringLogMemo : public TLogMemo
{
public:
    void AppendLine(const QString &text) override
    {
        QMutexLocker guard(&m_lock);
        m_lines.append(text);
    }
    void InsertLine(int index, const QString &text) override
    {
        QMutexLocker guard(&m_lock);
        m_lines.insert(qBound(0, index, int(m_lines.size())), text);
    }
    void Clear() override
    {
        QMutexLocker guard(&m_lock);
        m_lines.clear();
    }
    void HighlightBetween(const QString &, const QString &, quint32) override {}
    void FocusStart() override {}

    QStringList Lines() const
    {
        QMutexLocker guard(&m_lock);
        return m_lines;
    }

private:
    mutable QMutex m_lock;
    QStringList m_lines;
};
