/*
 * Each memo operation is wrapped in a lambda and given to OnMemo, which runs it at once on the
 * control's own thread or queues it there from another; the arguments are captured by value
 * because a queued lambda runs after its caller has returned.
 */
#include "engine/ui/RichLogMemo.h"

#include "core/ui/RichMemoUtils.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>

template <class F> void TRichLogMemo::OnMemo(F f)
{
    QPointer<QTextEdit> memo = m_memo;
    if (!memo)
        return;
    if (QThread::currentThread() == memo->thread()) {
        f(memo.data());
        return;
    }
    QMetaObject::invokeMethod(
        memo.data(),
        [memo, f] {
            if (memo)
                f(memo.data());
        },
        Qt::QueuedConnection);
}

void TRichLogMemo::AppendLine(const QString &text)
{
    OnMemo([text](QTextEdit *m) { m->append(text); });
}

void TRichLogMemo::InsertLine(int index, const QString &text)
{
    OnMemo([index, text](QTextEdit *m) {
        // A negative index counts as 0. In a memo of three lines, index 1 pushes the old second
        // line down, while index 5 finds no block and the text is appended.
        QTextBlock block = m->document()->findBlockByNumber(qMax(0, index));
        QTextCursor cursor(m->document());
        if (block.isValid()) {
            cursor.setPosition(block.position());
            cursor.insertText(text + QLatin1Char('\n'));
        } else {
            m->append(text);
        }
    });
}

void TRichLogMemo::Clear()
{
    OnMemo([](QTextEdit *m) { ClearMemo(m); });
}

void TRichLogMemo::HighlightBetween(const QString &openMark, const QString &closeMark, quint32 rgb)
{
    OnMemo([openMark, closeMark, rgb](QTextEdit *m) {
        ::HighlightBetween(m, openMark, closeMark, QColor(QRgb(rgb)));
    });
}

void TRichLogMemo::FocusStart()
{
    OnMemo([](QTextEdit *m) { FocusMemoStart(m); });
}
