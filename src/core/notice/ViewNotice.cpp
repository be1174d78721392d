/*
 * Posts integer codes as events to views and to one registered main window, which is held in a
 * locked QPointer, so that posts to a window already destroyed are dropped.
 */
#include "core/notice/ViewNotice.h"

#include "core/task/TaskEvents.h"

#include <QMutex>

namespace
{
QMutex &MainFormLock()
{
    static QMutex m;
    return m;
}
QPointer<QObject> &MainFormRef()
{
    static QPointer<QObject> p;
    return p;
}
} // namespace

void PostToView(const QPointer<QObject> &view, int code)
{
    PostMessageTo(view, new TPostedMessage(WinMsg::ViewNotice, code, QString(), 0, code));
}

void SetMainForm(QObject *mainForm)
{
    QMutexLocker lock(&MainFormLock());
    MainFormRef() = mainForm;
}

QObject *MainForm()
{
    QMutexLocker lock(&MainFormLock());
    return MainFormRef().data();
}

void PostToMainForm(int code)
{
    // Copied under the lock and used after its release; the copy still turns null if the window is
    // destroyed.
    QPointer<QObject> target;
    {
        QMutexLocker lock(&MainFormLock());
        target = MainFormRef();
    }
    if (target)
        PostMessageTo(target, new TPostedMessage(WinMsg::MainFormCommand, code, QString(), 0, code));
}

void CloseActivePage()
{
    PostToMainForm(PageCommand::CloseActive);
}
