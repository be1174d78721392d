#pragma once
#include "core/api/QMsgPack.h"

#include <QMainWindow>
#include <QString>

#include <functional>

// The one main window of the program, created third at start-up (after the
// data centre and the report service). It registers the shell's named
// handlers and answers a later start's request to come to the front.
//
// The view registry and the menu commands plug in through
// SetGlimsUIDispatcher and SetExceptLocalMenuFilter; until they do, the two
// handlers leave their responses untouched.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // The caption until a project is opened; a later start looks for it.
    static QString InitialCaption() { return QStringLiteral("Lumetra排课"); }
    // The pixels per inch that sizes in code are designed for.
    static constexpr int DesignTimePPI = 96;

    // (uiId, Index): Index 1 opens the view as a page, 2 modally, 3 runs a
    // menu command.
    using TGlimsUIDispatcher = std::function<void(int uiId, int index)>;
    static void SetGlimsUIDispatcher(TGlimsUIDispatcher dispatcher);
    static void SetExceptLocalMenuFilter(std::function<QString()> filter);

    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The named handlers.
    void DoGlimsUI(TQMsgPack &request, TQMsgPack &response);
    void GetExceptLocalMenuCodeSQL(TQMsgPack &request, TQMsgPack &response);
    void GetDesignTimePPI(TQMsgPack &request, TQMsgPack &response);

    // Restores a minimised or hidden window, centres it on its screen and
    // brings it to the front.
    void RestoreFromTray();

    // Sends the restore request synchronously to every top-level window
    // whose caption is exactly InitialCaption(); answers how many got it.
    static int SendRestoreToMainWindows();

protected:
    bool event(QEvent *e) override;
};
