/*
 * Keeps one question for the whole process and puts it to the user only on the application's
 * thread.
 */
#include "core/client/WeekQuestion.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace
{

std::mutex g_lock;
TWeekQuestion g_question;

} // namespace

void SetWeekQuestion(TWeekQuestion question)
{
    const std::lock_guard hold(g_lock);
    g_question = std::move(question);
}

TWeekAnswer AskWeekQuestion(const TWeekFindings &findings)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (findings.isEmpty() || !app || QThread::currentThread() != app->thread())
        return TWeekAnswer::Unasked;
    // The question is copied under the lock and called after its release; a question that itself
    // called SetWeekQuestion would otherwise block on g_lock.
    TWeekQuestion question;
    {
        const std::lock_guard hold(g_lock);
        question = g_question;
    }
    if (!question)
        return TWeekAnswer::Unasked;
    return question(findings) ? TWeekAnswer::Yes : TWeekAnswer::No;
}
