#include "shell/mainwindow/WindowPlacement.h"

#include "core/settings/Settings.h"
#include "core/ui/ScreenFit.h"

#include <QByteArray>
#include <QWidget>

namespace
{
const QString kPlacementKey = QStringLiteral("asmainwindowplacement");
} // namespace

void ShowWindowAsLeft(QWidget *window)
{
    const QByteArray kept = QByteArray::fromBase64(TLocalSettings::GetStr(kPlacementKey).toLatin1());
    // restoreGeometry moves a window whose screen is gone onto one there is.
    if (kept.isEmpty() || !window->restoreGeometry(kept)) {
        FillScreen(window);
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    } else if (!(window->windowState() & Qt::WindowMaximized)) {
        FitWindowToScreen(window);
    }
    window->show();
}

void KeepWindowPlacement(const QWidget *window)
{
    const QString placement = QString::fromLatin1(window->saveGeometry().toBase64());
    TLocalSettings::SetStr(kPlacementKey, placement);
    // A placement that cannot be written is simply not kept: nothing to tell.
    QString msg;
    TLocalSettings::WriteKey(kPlacementKey, placement, msg);
}
