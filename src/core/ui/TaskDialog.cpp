/*
 * Builds one of two window looks and holds the window open until Finish releases it. User attempts
 * to leave are refused or turned into a stop request, which AskStop posts to Tag at most once.
 * FMayClose is the gate that reject, closeEvent and showEvent consult. Widgets belonging to the
 * other look stay null, so the shared methods test for them before use.
 */
#include "core/ui/TaskDialog.h"

#include "core/lang/LangText.h"
#include "core/task/TaskEvents.h"
#include "core/ui/LoadingSpinner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The caption gradient colours of the desktop this dialog was drawn for.
const QColor kInactiveCaptionGradient(0xD7, 0xE4, 0xF2);
const QColor kActiveCaptionGradient(0xB9, 0xD1, 0xEA);

// The close picture of the compact look: a light circle with a cross.
QIcon CloseIcon()
{
    QPixmap pm(27, 27);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0x4C, 0x3D));
    // The circle leaves 1.5 pixels free on each side (1.5 + 24 = 25.5 of 27), so its smoothed edge
    // is not cut off.
    p.drawEllipse(QRectF(1.5, 1.5, 24, 24));
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 9), QPointF(18, 18));
    p.drawLine(QPointF(18, 9), QPointF(9, 18));
    return QIcon(pm);
}
} // namespace

QPointer<TfrmTaskDialog> &CurrentTaskDialog()
{
    // A QPointer goes null by itself when the dialog is destroyed, so a reader never finds a
    // dangling address here.
    static QPointer<TfrmTaskDialog> current;
    return current;
}

TfrmTaskDialog::TfrmTaskDialog(QWidget *parent, TLook look) : QDialog(parent), FLook(look)
{
    setModal(true);
    ElapsedTimer = new QTimer(this);
    ElapsedTimer->setInterval(1000);
    connect(ElapsedTimer, &QTimer::timeout, this, [this] { UpdateElapsed(); });
    GradientBackground = true;
    GradientStartColor = kInactiveCaptionGradient;
    GradientEndColor = kActiveCaptionGradient;
    if (look == Bar)
        BuildBar();
    else
        BuildCompact();
    // Must follow the build call, which is what creates btnCancel.
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { AskStop(); });
}

void TfrmTaskDialog::BuildBar()
{
    // CustomizeWindowHint turns off the default title bar controls, leaving a title without a
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(420, 130);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    lblInfo = new QLabel(this);
    lblInfo->setWordWrap(false);
    lblElapsedTime = new QLabel(this);
    auto *button = new QPushButton(this);
    btnCancel = button;
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Keeps Enter from cancelling the task by accident. It is set through the local pointer
    // because QAbstractButton has no such method.
    button->setAutoDefault(false);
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

    ProgressBar->setValue(0);
    btnCancel->setText(QStringLiteral("取消任务"));
    lblElapsedTime->setText(QStringLiteral("已用时间: 00:00:00"));
}

void TfrmTaskDialog::BuildCompact()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("frmloading"));
    setFixedSize(650, 100);
    // The frame is absent, but the title still counts: TTaskRunner::Run falls back to its Purpose
    // only when the title is empty.
    setWindowTitle(GetLangText(QStringLiteral("正在处理")));

    imgLoading = new TLoadingSpinner(this);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblStatusInfo"));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(16);
    lblInfo->setFont(f);
    lblInfo->setText(GetLangText(QStringLiteral("正在加载数据，请稍候...")));
    auto *close = new QToolButton(this);
    btnCancel = close;
    close->setObjectName(QStringLiteral("imgClose"));
    close->setFixedSize(27, 27);
    close->setIconSize(QSize(27, 27));
    close->setIcon(CloseIcon());
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setAccessibleName(GetLangText(QStringLiteral("停止")));
    close->setToolTip(GetLangText(QStringLiteral("停止 (Esc)")));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 12, 0);
    row->setSpacing(18);
    row->addWidget(imgLoading, 0, Qt::AlignVCenter);
    row->addWidget(lblInfo, 1, Qt::AlignVCenter);
    row->addWidget(close, 0, Qt::AlignTop);

    // Needs the fixed size set above. On a 1920 x 1040 area at the origin the centres are (959,
    // 519) and (324, 49), so the window goes to (635, 470).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmTaskDialog::~TfrmTaskDialog()
{
    // Clears the entry only if it is this dialog's own, so destroying an older one leaves a newer
    // one registered.
    if (CurrentTaskDialog() == this)
        CurrentTaskDialog() = nullptr;
}

// The timer runs only where there is a label to update. The direct update fills the label at once
// instead of after the first second.
void TfrmTaskDialog::Start()
{
    StartTime = QDateTime::currentDateTime();
    if (lblElapsedTime)
        ElapsedTimer->start();
    UpdateElapsed();
}

void TfrmTaskDialog::Stop()
{
    ElapsedTimer->stop();
    UpdateElapsed();
}

// A negative duration, as after the system clock is set back, counts as zero. 90061000 ms is 90061
// s, which leaves 3661 after the day is removed and gives 01:01:01.
QString TfrmTaskDialog::ElapsedText(qint64 msecs)
{
    if (msecs < 0)
        msecs = 0;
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
    if (!lblElapsedTime)
        return;
    const qint64 ms = StartTime.isValid() ? StartTime.msecsTo(QDateTime::currentDateTime()) : 0;
    lblElapsedTime->setText(ElapsedText(ms));
}

void TfrmTaskDialog::SetInfo(const QString &text)
{
    lblInfo->setText(FLook == Compact ? GetLangText(text) : text);
}

void TfrmTaskDialog::SetProgress(int max, int position)
{
    if (!ProgressBar)
        return;
    // The maximum goes first because QProgressBar ignores a value outside its range: raising 100
    // to 500 with position 300 would otherwise lose the position. A maximum and position of 0 show
    // Qt's busy bar.
    ProgressBar->setMaximum(max);
    ProgressBar->setValue(position);
    // Repaints during a burst of progress messages. Other handlers, a stop click among them, can
    // run before this returns, so callers must not assume unchanged state afterwards.
    QCoreApplication::processEvents();
}

// Does nothing on a second request or once the work has ended. It only posts the wish; the window
// stays up until the runner calls Finish.
void TfrmTaskDialog::AskStop()
{
    if (FStopAsked || FMayClose)
        return;
    FStopAsked = true;
    btnCancel->setEnabled(false);
    SetInfo(FLook == Compact ? QStringLiteral("正在关闭任务...") : QStringLiteral("正在当前取消任务...."));
    PostMessageTo(Tag, new TPostedMessage(WinMsg::TaskNotify, TaskNotice::CancelAsked));
}

// The result is stored before the visibility test because a dialog not yet shown has nothing to
// close; showEvent then picks up both fields.
void TfrmTaskDialog::Finish(int result)
{
    FMayClose = true;
    FResult = result;
    if (isVisible())
        done(result);
}

// The close is queued because exec shows the window before it enters its event loop. Calling done
// right here would hide the window with no loop yet to end, and exec would then wait on a hidden
// dialog.
void TfrmTaskDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The work may have ended before the window came up.
    if (FMayClose)
        QMetaObject::invokeMethod(
            this, [this] { done(FResult); }, Qt::QueuedConnection);
}

// Stops the clock on the way out, so the label keeps the final duration.
void TfrmTaskDialog::done(int result)
{
    Stop();
    QDialog::done(result);
}

// QDialog calls this for Esc. While the work runs, the bar look ignores the key and the compact
// look treats it as a stop request.
void TfrmTaskDialog::reject()
{
    if (FMayClose)
        QDialog::reject();
    else if (FLook == Compact)
        AskStop();
}

void TfrmTaskDialog::closeEvent(QCloseEvent *event)
{
    // Only the end of the work closes the dialog.
    if (!FMayClose) {
        // Close events arrive accepted, and an accepted one would hide the window.
        event->ignore();
        if (FLook == Compact)
            AskStop();
        return;
    }
    Stop();
    QDialog::closeEvent(event);
}

void TfrmTaskDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (FLook == Compact) {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xF7, 0xFA, 0xFF));
        g.setColorAt(1, QColor(0xDC, 0xE6, 0xF5));
        painter.fillRect(rect(), g);
        painter.setPen(QColor(0x8D, 0xA9, 0xD6));
        // A one pixel outline extends one pixel past the rectangle's width and height, so without
        // the adjustment the right and bottom lines would fall outside the window.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    PaintBackground(painter, rect());
    PaintFrame(painter, rect());
}

// Without the gradient the area gets the plain palette colour and no edge lines. Otherwise a
// translucent light line on top and a dark one at the bottom go over the gradient, so they must be
// drawn after it.
void TfrmTaskDialog::PaintBackground(QPainter &painter, const QRect &r)
{
    if (!GradientBackground) {
        painter.fillRect(r, palette().window());
        return;
    }
    QLinearGradient gradient(QPointF(0, r.top()), QPointF(0, r.top() + r.height()));
    gradient.setColorAt(0, GradientStartColor);
    gradient.setColorAt(1, GradientEndColor);
    painter.fillRect(r, gradient);
    painter.setPen(QColor(255, 255, 255, 80));
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.setPen(QColor(0, 0, 0, 40));
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

// Draws two nested outlines over the background. The half pixel offsets centre the pen on whole
// pixels, which keeps smoothed lines sharp: for a width of 420 the outer one runs from 0.5 to
// 418.5 and the inner from 1.5 to 417.5. save and restore keep the pen, brush and hint changes
// from the caller.
void TfrmTaskDialog::PaintFrame(QPainter &painter, const QRect &r)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(128, 192, 255, 130), 1));
    painter.drawRoundedRect(
        QRectF(QPointF(r.left() + 0.5, r.top() + 0.5), QPointF(r.right() - 1.5 + 1, r.bottom() - 1.5 + 1)), 5,
        5);
    const QRect inner = r.adjusted(1, 1, -1, -1);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 1));
    painter.drawRoundedRect(QRectF(QPointF(inner.left() + 0.5, inner.top() + 0.5),
                                   QPointF(inner.right() - 1.5 + 1, inner.bottom() - 1.5 + 1)),
                            3, 3);
    painter.restore();
}
