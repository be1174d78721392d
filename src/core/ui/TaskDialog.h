#pragma once
// The modal window shown while long work runs on the background task runner.
// It does no work of its own: the task runner feeds it the work's status and
// progress and ends it when the work has ended. The user cannot close it;
// asking to stop disables the stop control, says so and posts the request
// (WinMsg::TaskNotify, TaskNotice::CancelAsked) to Tag. Two looks:
// - Bar: the scheduling run and the imports: progress bar, one status line,
//   the elapsed time and the "取消任务" button.
// - Compact: the base views' borderless window: a turning wheel, the status
//   text and a close picture; Esc asks to stop too.
#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QPointer>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QTimer;
class TLoadingSpinner;

class TfrmTaskDialog : public QDialog
{
    Q_OBJECT
public:
    enum TLook { Bar, Compact };

    explicit TfrmTaskDialog(QWidget *parent = nullptr, TLook look = Bar);
    ~TfrmTaskDialog() override;

    TLook Look() const { return FLook; }

    QLabel *lblInfo = nullptr;            // the status line
    QAbstractButton *btnCancel = nullptr; // "取消任务", or the close picture
    // Bar look only:
    QProgressBar *ProgressBar = nullptr;
    QLabel *lblElapsedTime = nullptr;
    // Compact look only:
    TLoadingSpinner *imgLoading = nullptr;

    QDateTime StartTime;
    QTimer *ElapsedTimer = nullptr;
    bool GradientBackground = true;
    QColor GradientStartColor;
    QColor GradientEndColor;

    // Where the stop request goes (the task runner).
    QPointer<QObject> Tag;

    void Start();
    void Stop();
    void UpdateElapsed();
    // The compact look shows the interface text of `text`.
    void SetInfo(const QString &text);
    void SetProgress(int max, int position);

    // The stop control, Esc (compact look) and closing (compact look): asks
    // once and says so; the window stays.
    void AskStop();
    bool StopAsked() const { return FStopAsked; }
    // The work has ended: the window closes with `result`, at once or as
    // soon as it shows.
    void Finish(int result);

    // "已用时间: hh:mm:ss" of a duration; days are dropped.
    static QString ElapsedText(qint64 msecs);

    void done(int result) override;
    // Escape never ends the dialog while the work runs.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void BuildBar();
    void BuildCompact();
    void PaintBackground(QPainter &painter, const QRect &rect);
    void PaintFrame(QPainter &painter, const QRect &rect);

    TLook FLook;
    bool FStopAsked = false;
    bool FMayClose = false;
    int FResult = QDialog::Accepted;
};

// The task dialog that is open, or null (one modal task at a time).
QPointer<TfrmTaskDialog> &CurrentTaskDialog();
