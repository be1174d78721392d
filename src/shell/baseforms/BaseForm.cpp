/*
 * Gives a form its delayed set-up, its page or window behaviour and its gradient background. A
 * show or a posted view notice, whichever comes first, passes through EnsureCreated, so FormCreate
 * has run before the form handles either. IsPage then decides how closing and done() work.
 */
#include "shell/baseforms/BaseForm.h"

#include "core/notice/ViewNotice.h"
#include "core/task/TaskEvents.h"
#include "core/ui/ScreenFit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QShowEvent>

TBaseForm::TBaseForm(QWidget *parent) : QDialog(parent) {}

TBaseForm::~TBaseForm() = default;

void TBaseForm::EmbedIn(QWidget *host)
{
    // The Qt::Widget flag makes isWindow() false, which is what IsPage reads; setParent also hides
    // the widget, hence the show().
    setParent(host, Qt::Widget);
    show();
}

void TBaseForm::EnsureCreated()
{
    if (FCreated || FCreating)
        return;
    // Keeps FormCreate from being entered again when it shows the form itself. Created() stays
    // false until FormCreate has returned.
    FCreating = true;
    FormCreate();
    FCreating = false;
    FCreated = true;
}

void TBaseForm::CloseForm()
{
    if (IsPage())
        CloseActivePage();
    else
        close();
}

void TBaseForm::RegisterAction(const QString &name, TRegProc::TMethod method)
{
    Actions.Rebind(name, std::move(method));
}

const QPixmap &TBaseForm::BackBitmap()
{
    if (FBackBitmap.size() != size()) {
        FBackBitmap = QPixmap(size());
        QPainter p(&FBackBitmap);
        const int w = width(), h = height(), half = h / 2;
        QLinearGradient top(0, 0, 0, half);
        top.setColorAt(0, QColor(0xDE, 0xE6, 0xF5));
        top.setColorAt(1, QColor(0xDC, 0xE6, 0xF5));
        p.fillRect(0, 0, w, half, top);
        QLinearGradient bottom(0, half, 0, h);
        bottom.setColorAt(0, QColor(0xDE, 0xE8, 0xF5));
        bottom.setColorAt(1, QColor(0xF5, 0xF9, 0xFF));
        // The lower part takes what the halving leaves over, so an odd height has no gap: 101
        // gives 50 above and 51 below.
        p.fillRect(0, half, w, h - half, bottom);
    }
    return FBackBitmap;
}

bool TBaseForm::event(QEvent *e)
{
    if (const TPostedMessage *m = AsPostedMessage(e, WinMsg::ViewNotice)) {
        EnsureCreated();
        WMViewCommand(int(m->Value2), int(m->Value1));
        return true;
    }
    return QDialog::event(e);
}

void TBaseForm::showEvent(QShowEvent *e)
{
    EnsureCreated();
    // A window of its own fits the screen it opens on: sized before the
    // dialog centres itself, kept inside after.
    const bool window = isWindow() && !e->spontaneous();
    // Spontaneous shows, such as a restore by the window system, leave the size alone.
    if (window)
        FitWindowToScreen(this, false);
    QDialog::showEvent(e);
    if (window)
        FitWindowToScreen(this);
}

void TBaseForm::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    if (BackStyle != 3)
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, BackBitmap());
}

void TBaseForm::done(int r)
{
    // A page has no modal result to end with and must not hide itself.
    if (IsPage()) {
        setResult(r);
        return;
    }
    QDialog::done(r);
}
