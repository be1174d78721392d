#pragma once
// The three-step task of the tool and statistics views: a "before" step and
// an "after" step on the GUI thread and a work step between them, on the
// task runner behind the modal loading window, or all three inline when the
// debug setting "aschkdebug" is on (or the view asks for it).
//
// Reports of the work, by code: 1 a status text for the loading window,
// 10 a text in a message box, 12 a text in the text window. The runner's own
// 5 (the work raised) and 6 (stopped before it began) are noted; the end of
// the work runs the after step, closes the loading window and then shows the
// exception's text, if any.
#include "core/task/QwThread.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class Tfrmloading;

class TViewTask
{
public:
    explicit TViewTask(QObject *owner);
    ~TViewTask();
    TViewTask(const TViewTask &) = delete;
    TViewTask &operator=(const TViewTask &) = delete;

    std::function<void()> BeforeStep; // GUI thread
    std::function<void()> WorkStep;   // worker thread (GUI thread inline)
    std::function<void()> AfterStep;  // GUI thread
    // After the loading window closed, when the user had asked to stop.
    std::function<void()> OnStopped;
    // Any report code the task does not handle itself (GUI thread).
    std::function<void(int code, const QVariant &data)> OnOtherMessage;

    // False (and nothing done) while a run is under way. inlineRun: the
    // three steps one after the other on this thread, no loading window.
    // Otherwise returns when the loading window has closed.
    bool Run(bool inlineRun);
    bool Busy() const { return FBusy; }
    TQwthread &Task() { return FTask; }
    bool StopRequested() const { return FTask.Stop(); }

    // For the work step.
    void PostStatus(const QString &text) { FTask.PostMessage(1, text); }
    void PostTextWindow(const QString &text) { FTask.PostText(text, 1); }
    void PostMessageBox(const QString &text) { FTask.PostText(text, 0); }

    // The text shown for a failed work step.
    QString LastError() const { return FError; }

private:
    void RunWork();
    void Message(int code, const QVariant &data);
    void Finished();

    TQwthread FTask;
    QPointer<Tfrmloading> FLoading;
    std::shared_ptr<bool> FAlive;
    bool FBusy = false;
    bool FRaised = false;
    QString FError; // written by the worker before it reports 5
};
