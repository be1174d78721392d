/*
 * Builds the progress window, keeps its clock and paints its background and frame. Start sets the
 * clock going, and the running ElapsedTimer doubles as the sign that the task is still on: while
 * it is active, reject and closeEvent leave the window open. Ending the dialog through done stops
 * the clock first. The cancel button closes nothing; it posts a message to Tag and waits for the
 * owner to act.
 */
#include "engine/ui/TaskDialog.h"

#include "core/task/TaskEvents.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// The caption gradient colours of the desktop this dialog was drawn for.
const QColor kInactiveCaptionGradient(0xD7, 0xE4, 0xF2);
const QColor kActiveCaptionGradient(0xB9, 0xD1, 0xEA);
} // namespace

TfrmTaskDialog::TfrmTaskDialog(QWidget *parent) : QDialog(parent)
{
    // CustomizeWindowHint drops the default title bar controls, so the title hint alone leaves a
    // caption without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    resize(420, 130);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    lblInfo = new QLabel(this);
    lblInfo->setWordWrap(false);
    lblElapsedTime = new QLabel(this);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then cancel
    // the task.
    btnCancel->setAutoDefault(false);
    btnCancel->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #80C0FF; border-radius: 4px; padding: 4px 14px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #D7E4F2); }"
        "QPushButton:hover { background: #E8F2FC; }"
        "QPushButton:disabled { color: #808080; }"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblElapsedTime, 1);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(ProgressBar);
    layout->addWidget(lblInfo);
    layout->addLayout(bottom);

    // FormCreate
    ProgressBar->setValue(0);
    btnCancel->setText(QStringLiteral("取消任务"));
    lblElapsedTime->setText(QStringLiteral("已用时间: 00:00:00"));
    // Created idle: until Start runs, the dialog can still be closed in the usual ways.
    ElapsedTimer = new QTimer(this);
    ElapsedTimer->setInterval(1000);
    connect(ElapsedTimer, &QTimer::timeout, this, [this] { UpdateElapsed(); });
    GradientBackground = true;
    GradientStartColor = kInactiveCaptionGradient;
    GradientEndColor = kActiveCaptionGradient;
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TfrmTaskDialog::~TfrmTaskDialog() = default;

void TfrmTaskDialog::Start()
{
    StartTime = QDateTime::currentDateTime();
    ElapsedTimer->start();
    // Shows the new start at once instead of leaving the old text up until the first tick.
    UpdateElapsed();
}

void TfrmTaskDialog::Stop()
{
    ElapsedTimer->stop();
    // Brings the label up to the moment of stopping, which may fall between two ticks.
    UpdateElapsed();
}

QString TfrmTaskDialog::ElapsedText(qint64 msecs)
{
    // The system clock can be set back during a run, which makes the difference negative.
    if (msecs < 0)
        msecs = 0;
    // 90,061,000 ms is 90,061 s; less one whole day that leaves 3,661 s, shown as 01:01:01.
    const qint64 secsOfDay = (msecs / 1000) % 86400;
    const int h = int(secsOfDay / 3600);
    const int m = int(secsOfDay / 60 % 60);
    const int s = int(secsOfDay % 60);
    return QStringLiteral("已用时间: %1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

void TfrmTaskDialog::UpdateElapsed()
{
    const qint64 ms = StartTime.isValid() ? StartTime.msecsTo(QDateTime::currentDateTime()) : 0;
    lblElapsedTime->setText(ElapsedText(ms));
}

void TfrmTaskDialog::SetInfo(const QString &text)
{
    lblInfo->setText(text);
}

void TfrmTaskDialog::SetProgress(int max, int position)
{
    // The maximum goes first because the bar ignores a value outside its range: going from 10 to
    // 20 steps, position 15 would otherwise be lost.
    ProgressBar->setMaximum(max);
    ProgressBar->setValue(position);
    // Pending events are handled before this returns, so btnCancelClick can run inside this call.
    QCoreApplication::processEvents();
}

void TfrmTaskDialog::btnCancelClick()
{
    btnCancel->setEnabled(false);
    lblInfo->setText(QStringLiteral("正在当前取消任务...."));
    PostMessageTo(Tag, new TPostedMessage(WinMsg::TaskNotify, 3));
}

void TfrmTaskDialog::done(int result)
{
    Stop();
    QDialog::done(result);
}

void TfrmTaskDialog::reject()
{
    if (ElapsedTimer->isActive())
        return;
    QDialog::reject();
}

void TfrmTaskDialog::closeEvent(QCloseEvent *event)
{
    // Only the task's end closes the dialog; the user cancels with the button.
    if (ElapsedTimer->isActive()) {
        event->ignore();
        return;
    }
    Stop();
    // The base handler calls reject, which goes through because the timer is idle by now.
    QDialog::closeEvent(event);
}

void TfrmTaskDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintBackground(painter, rect());
    PaintFrame(painter, rect());
}

void TfrmTaskDialog::PaintBackground(QPainter &painter, const QRect &r)
{
    if (!GradientBackground) {
        painter.fillRect(r, palette().window());
        return;
    }
    // The gradient spans exactly the height of r, so the start colour lies at the top edge and the
    // end colour at the bottom.
    QLinearGradient gradient(QPointF(0, r.top()), QPointF(0, r.top() + r.height()));
    gradient.setColorAt(0, GradientStartColor);
    gradient.setColorAt(1, GradientEndColor);
    painter.fillRect(r, gradient);
    painter.setPen(QColor(255, 255, 255, 80));
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.setPen(QColor(0, 0, 0, 40));
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

void TfrmTaskDialog::PaintFrame(QPainter &painter, const QRect &r)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(128, 192, 255, 130), 1));
    // Half-pixel offsets centre the one-pixel pen on pixels, keeping the antialiased line sharp:
    // in a width of 420, right() is 419 and the outline runs from 0.5 to 418.5.
    painter.drawRoundedRect(
        QRectF(QPointF(r.left() + 0.5, r.top() + 0.5), QPointF(r.right() - 1.5 + 1, r.bottom() - 1.5 + 1)), 5,
        5);
    // A fainter white outline one pixel further in, with a smaller radius to follow the outer
    // corner.
    const QRect inner = r.adjusted(1, 1, -1, -1);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 1));
    painter.drawRoundedRect(QRectF(QPointF(inner.left() + 0.5, inner.top() + 0.5),
                                   QPointF(inner.right() - 1.5 + 1, inner.bottom() - 1.5 + 1)),
                            3, 3);
    painter.restore();
}
