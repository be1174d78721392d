#include "shell/frmMain.h"

#include "core/api/ApiRegistry.h"
#include "core/lang/LangText.h"
#include "core/notice/ViewNotice.h"
#include "core/task/TaskEvents.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>

namespace
{
TfrmMain::TGlimsUIDispatcher &glimsDispatcher()
{
    static TfrmMain::TGlimsUIDispatcher d;
    return d;
}
std::function<QString()> &exceptFilter()
{
    static std::function<QString()> f;
    return f;
}
// The window the handlers answer for: the registry keeps the first
// registration for the life of the process, so it goes through this pointer
// and a window that is gone answers nothing.
QPointer<TfrmMain> &currentMain()
{
    static QPointer<TfrmMain> p;
    return p;
}
} // namespace

void TfrmMain::SetGlimsUIDispatcher(TGlimsUIDispatcher dispatcher)
{
    glimsDispatcher() = std::move(dispatcher);
}

void TfrmMain::SetExceptLocalMenuFilter(std::function<QString()> filter)
{
    exceptFilter() = std::move(filter);
}

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(InitialCaption());
    resize(1024, 700);
    currentMain() = this;
    SetMainForm(this); // the target of page commands posted by views
    auto forward = [](void (TfrmMain::*method)(TQMsgPack &, TQMsgPack &)) {
        return [method](TQMsgPack &rq, TQMsgPack &rs) {
            if (TfrmMain *w = currentMain())
                (w->*method)(rq, rs);
        };
    };
    RegisterApi(QStringLiteral("asDoGlimsUI"), forward(&TfrmMain::DoGlimsUI));
    RegisterApi(QStringLiteral("asGetExceptLocalMenuCodeSQL"), forward(&TfrmMain::GetExceptLocalMenuCodeSQL));
    RegisterApi(QStringLiteral("asGetDesignTimePPI"), forward(&TfrmMain::GetDesignTimePPI));
    LoadLanguage();
}

TfrmMain::~TfrmMain()
{
    SaveLanguage();
    if (currentMain() == this)
        currentMain() = nullptr;
}

void TfrmMain::DoGlimsUI(TQMsgPack &request, TQMsgPack &)
{
    const int uiId = request.AsInteger(QStringLiteral("ui_id"));
    const int index = request.AsInteger(QStringLiteral("Index"));
    if (uiId == 100006) // the recent-files submenu: its items act themselves
        return;
    if (index < 1 || index > 3)
        return;
    if (const auto &d = glimsDispatcher())
        d(uiId, index);
}

void TfrmMain::GetExceptLocalMenuCodeSQL(TQMsgPack &, TQMsgPack &response)
{
    const auto &f = exceptFilter();
    if (!f)
        return;
    response.SetResult(true);
    response.SetString(QStringLiteral("__result.ExceptLocalMenuCodeSQL"), f());
}

void TfrmMain::GetDesignTimePPI(TQMsgPack &, TQMsgPack &response)
{
    response.SetResult(true);
    response.SetInteger(QStringLiteral("__result.DesignTimePPI"), DesignTimePPI);
}

void TfrmMain::RestoreFromTray()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    QScreen *scr = screen() ? screen() : QGuiApplication::primaryScreen();
    if (scr) {
        const QRect area = scr->geometry();
        const QSize sz = frameGeometry().size();
        move(area.x() + (area.width() - sz.width()) / 2, area.y() + (area.height() - sz.height()) / 2);
    }
    show();
    raise();
    activateWindow();
}

int TfrmMain::SendRestoreToMainWindows()
{
    int count = 0;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        if (w->windowTitle() != InitialCaption())
            continue;
        TPostedMessage msg(WinMsg::RestoreRequest, 0);
        QCoreApplication::sendEvent(w, &msg);
        ++count;
    }
    return count;
}

bool TfrmMain::event(QEvent *e)
{
    if (AsPostedMessage(e, WinMsg::RestoreRequest)) {
        RestoreFromTray();
        return true;
    }
    return QMainWindow::event(e);
}
