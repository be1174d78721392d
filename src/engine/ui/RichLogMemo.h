#pragma once
// The job's log memo over a rich text control. Calls from the job's thread
// reach the control on its own thread as queued calls, in order.
#include "engine/job/LogMemo.h"

#include <QPointer>

class QTextEdit;

class TRichLogMemo : public TLogMemo
{
public:
    explicit TRichLogMemo(QTextEdit *memo) : m_memo(memo) {}

    void AppendLine(const QString &text) override;
    void InsertLine(int index, const QString &text) override;
    void Clear() override;
    void HighlightBetween(const QString &openMark, const QString &closeMark, quint32 rgb) override;
    void FocusStart() override;

private:
    template <class F> void OnMemo(F f);
    QPointer<QTextEdit> m_memo;
};
