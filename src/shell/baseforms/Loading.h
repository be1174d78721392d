#pragma once
// The small borderless window shown while a tool or statistics view runs its
// work on the task runner: the worker's status texts, a turning wheel and a
// way to ask the work to stop (Esc or the close picture). Asking to stop
// does not close it: it stays until the work has ended, so nothing else uses
// the project connection beside the worker.
#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QToolButton;
class TLoadingSpinner;
class TQwthread;

class Tfrmloading : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmloading(QWidget *parent = nullptr);
    ~Tfrmloading() override;

    QLabel *lblStatusInfo;
    QToolButton *imgClose;
    TLoadingSpinner *imgLoading;

    TQwthread *Task = nullptr; // the task it watches; not owned
    std::function<void()> OnStopAsked;
    bool StopAsked() const { return FStopAsked; }

    void SetStatus(const QString &text); // looked-up text
    // Esc and the close picture: sets the task's stop flag and says so.
    void AskStop();
    // The work has ended: the window may close now.
    void CloseWhenDone();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void reject() override;

private:
    bool FStopAsked = false;
    bool FMayClose = false;
};

// The loading window that is open, or null (one modal window at a time).
QPointer<Tfrmloading> &CurrentLoading();
