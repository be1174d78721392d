/*
 * Runs a frameless progress window that answers attempts to leave it with a stop request for as
 * long as the work goes on. Esc, the close picture, reject and a window close lead to AskStop,
 * which raises the task's stop flag, changes the status text and calls OnStopAsked. CloseWhenDone
 * sets FMayClose, and from then on reject and closeEvent let the window go. If the work ends
 * before the window is visible, showEvent finds that flag and does the closing instead.
 */
#include "shell/baseforms/Loading.h"

#include "core/lang/LangText.h"
#include "core/task/QwThread.h"
#include "shell/baseforms/LoadingSpinner.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

namespace
{
// The close picture: a light circle with a cross.
QIcon CloseIcon()
{
    // The disc spans 1.5 to 25.5 and the cross 9 to 18, so both centre on 13.5, the middle of 27
    // pixels.
    QPixmap pm(27, 27);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0x4C, 0x3D));
    p.drawEllipse(QRectF(1.5, 1.5, 24, 24));
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 9), QPointF(18, 18));
    p.drawLine(QPointF(18, 9), QPointF(9, 18));
    return QIcon(pm);
}
} // namespace

// Handed out by reference, so callers both read and set the one static pointer.
QPointer<Tfrmloading> &CurrentLoading()
{
    static QPointer<Tfrmloading> current;
    return current;
}

Tfrmloading::Tfrmloading(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmloading"));
    setFixedSize(650, 100);
    setWindowTitle(GetLangText(QStringLiteral("正在处理")));

    imgLoading = new TLoadingSpinner(this);
    lblStatusInfo = new QLabel(this);
    lblStatusInfo->setObjectName(QStringLiteral("lblStatusInfo"));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(16);
    lblStatusInfo->setFont(f);
    lblStatusInfo->setText(GetLangText(QStringLiteral("正在加载数据，请稍候...")));
    imgClose = new QToolButton(this);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setFixedSize(27, 27);
    imgClose->setIconSize(QSize(27, 27));
    imgClose->setIcon(CloseIcon());
    imgClose->setAutoRaise(true);
    imgClose->setCursor(Qt::PointingHandCursor);
    imgClose->setAccessibleName(GetLangText(QStringLiteral("停止")));
    imgClose->setToolTip(GetLangText(QStringLiteral("停止 (Esc)")));
    connect(imgClose, &QToolButton::clicked, this, &Tfrmloading::AskStop);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 12, 0);
    row->setSpacing(18);
    row->addWidget(imgLoading, 0, Qt::AlignVCenter);
    row->addWidget(lblStatusInfo, 1, Qt::AlignVCenter);
    row->addWidget(imgClose, 0, Qt::AlignTop);

    // On an available area of 1920 x 1040 the centre is (959, 519); less the window's own (324,
    // 49), the corner lands at (635, 470).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Clears the pointer before the base destructors run, and only if it still names this window, so
// another one set since then is kept.
Tfrmloading::~Tfrmloading()
{
    if (CurrentLoading() == this)
        CurrentLoading() = nullptr;
}

void Tfrmloading::SetStatus(const QString &text)
{
    lblStatusInfo->setText(GetLangText(text));
}

void Tfrmloading::AskStop()
{
    // Repeated presses stop here, so the flag, the text and OnStopAsked come once per window.
    if (FStopAsked)
        return;
    FStopAsked = true;
    if (Task)
        Task->SetStop(true);
    SetStatus(QStringLiteral("正在关闭任务..."));
    imgClose->setEnabled(false);
    if (OnStopAsked)
        OnStopAsked();
}

void Tfrmloading::CloseWhenDone()
{
    // Set even when the window is not visible yet, because showEvent relies on it.
    FMayClose = true;
    if (isVisible())
        done(QDialog::Accepted);
}

// The close is queued because under exec() the show event comes before the dialog's event loop
// starts, and a close made here would leave that loop with nothing to end it.
void Tfrmloading::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The work may have ended before the window came up.
    if (FMayClose)
        QMetaObject::invokeMethod(
            this, [this] { done(QDialog::Accepted); }, Qt::QueuedConnection);
}

void Tfrmloading::keyPressEvent(QKeyEvent *e)
{
    // Taken before QDialog sees it, whose own Esc handling would call reject.
    if (e->key() == Qt::Key_Escape) {
        AskStop();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Tfrmloading::reject()
{
    // Only the end of the work closes the window.
    if (FMayClose)
        QDialog::reject();
    else
        AskStop();
}

void Tfrmloading::closeEvent(QCloseEvent *e)
{
    if (FMayClose) {
        e->accept();
    } else {
        // An ignored close event keeps the window open.
        e->ignore();
        AskStop();
    }
}

void Tfrmloading::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xF7, 0xFA, 0xFF));
    g.setColorAt(1, QColor(0xDC, 0xE6, 0xF5));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x8D, 0xA9, 0xD6));
    // A one-pixel outline reaches one pixel past its rectangle's size, so 649 x 99 keeps the right
    // and bottom edges inside 650 x 100.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
