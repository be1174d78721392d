#pragma once
// The three-step task of the tool and statistics views: a "before" step and
// an "after" step on the GUI thread and a work step between them, on the
// task runner behind the compact progress dialog, or all three inline when
// the debug setting "aschkdebug" is on (or the view asks for it).
//
// The work posts status texts for the dialog, texts for a message box and
// for the text window. The after step runs when the work has ended, while the
// dialog still shows; once it has closed, a failed work's text is shown and,
// when the user had asked to stop, OnStopped runs.
#include <QString>

#include <functional>
#include <memory>

class TTaskRunner;

class TViewTask
{
public:
    TViewTask();
    ~TViewTask();
    TViewTask(const TViewTask &) = delete;
    TViewTask &operator=(const TViewTask &) = delete;

    std::function<void()> BeforeStep; // GUI thread
    std::function<void()> WorkStep;   // worker thread (GUI thread inline)
    std::function<void()> AfterStep;  // GUI thread
    // After the dialog closed, when the user had asked to stop.
    std::function<void()> OnStopped;

    // False (and nothing done) while a run is under way. inlineRun: the
    // three steps one after the other on this thread, no dialog. Otherwise
    // returns when the dialog has closed.
    bool Run(bool inlineRun);
    bool Busy() const;
    bool StopRequested() const;

    // For the work step.
    void PostStatus(const QString &text);
    void PostTextWindow(const QString &text);
    void PostMessageBox(const QString &text);

private:
    std::unique_ptr<TTaskRunner> FRunner;
    std::shared_ptr<bool> FAlive;
};
