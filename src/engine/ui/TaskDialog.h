#pragma once
// The small modal window shown while a long background task runs (the
// automatic scheduling job, the one-key import): progress, one status line,
// the elapsed time and a cancel button. It does no work of its own: the
// window that shows it feeds it from the task's reports and ends it.
#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TfrmTaskDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTaskDialog(QWidget *parent = nullptr);
    ~TfrmTaskDialog() override;

    QProgressBar *ProgressBar = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblElapsedTime = nullptr;
    QPushButton *btnCancel = nullptr;

    QDateTime StartTime;
    QTimer *ElapsedTimer = nullptr;
    bool GradientBackground = true;
    QColor GradientStartColor;
    QColor GradientEndColor;

    // The window that showed the dialog: it receives the cancel request as
    // WM_USER+100 with code 3.
    QPointer<QObject> Tag;

    void Start();
    void Stop();
    void UpdateElapsed();
    void SetInfo(const QString &text);
    void SetProgress(int max, int position);

    // "已用时间: hh:mm:ss" of a duration; days are dropped.
    static QString ElapsedText(qint64 msecs);

    void done(int result) override;
    // Escape does not end the dialog while the task runs: only the task's
    // end does, and the user cancels with the button.
    void reject() override;

protected:
    void btnCancelClick();
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void PaintBackground(QPainter &painter, const QRect &rect);
    void PaintFrame(QPainter &painter, const QRect &rect);
};
