/*
 * Lays out a main window as a tool-bar strip above a middle grid, with three sizing panels around
 * a centre cell that is left free here. The constructor makes the widgets before the support
 * objects, because the tool-bar builder is handed tlbMain. A tool-bar click arrives as an action
 * name, passes through ToolBarClick and runs the method that RegisterAction stored under that
 * name. The background is a two-part gradient, kept as a pixmap and copied to the window on each
 * paint.
 */
#include "shell/mainwindow/frmbasemview.h"

#include "controls/SizePanel.h"
#include "core/lang/LangText.h"
#include "core/remote/RemoteApi.h"
#include "core/ui/ToolBarOverflow.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "shell/menu/MenuApi.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

Tfrmbasemview::Tfrmbasemview(QWidget *parent) : QMainWindow(parent)
{
    // 1202 x 711 designed at 120 ppi, at the program's 96.
    resize(962, 569);
    setAcceptDrops(true);
    LoadLanguage();

    sbMain = new QStatusBar(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    sbMain->setMinimumHeight(24);
    setStatusBar(sbMain);

    pnlmain = new QWidget(this);
    pnlmain->setObjectName(QStringLiteral("pnlmain"));
    auto *mainLay = new QVBoxLayout(pnlmain);
    mainLay->setContentsMargins(0, 0, 0, 0);
    mainLay->setSpacing(0);
    pnlOPTools = new QWidget(pnlmain);
    pnlOPTools->setObjectName(QStringLiteral("pnlOPTools"));
    pnlOPTools->setFixedHeight(58);
    auto *toolsLay = new QHBoxLayout(pnlOPTools);
    toolsLay->setContentsMargins(3, 3, 3, 3);
    tlbMain = new QToolBar(pnlOPTools);
    NameToolBarOverflow(tlbMain);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolsLay->addWidget(tlbMain);
    pnlmidtop = new QWidget(pnlmain);
    pnlmidtop->setObjectName(QStringLiteral("pnlmidtop"));
    pnlmidtop->setFixedHeight(32);
    pnlmidtop->hide();
    pnlmainmid = new QWidget(pnlmain);
    pnlmainmid->setObjectName(QStringLiteral("pnlmainmid"));
    mainLay->addWidget(pnlOPTools);
    mainLay->addWidget(pnlmidtop);
    mainLay->addWidget(pnlmainmid, 1);
    setCentralWidget(pnlmain);

    // The middle area: the page host goes in the centre cell (column 1, row 0).
    auto *mid = new QGridLayout(pnlmainmid);
    mid->setContentsMargins(0, 0, 0, 0);
    mid->setSpacing(0);
    SplitLft = new TSizePanel(pnlmainmid);
    SplitLft->setObjectName(QStringLiteral("SplitLft"));
    SplitLft->resize(199, SplitLft->height());
    SplitRgt = new TSizePanel(pnlmainmid);
    SplitRgt->setObjectName(QStringLiteral("SplitRgt"));
    SplitRgt->resize(166, SplitRgt->height());
    SplitBtm = new TSizePanel(pnlmainmid);
    SplitBtm->setObjectName(QStringLiteral("SplitBtm"));
    SplitBtm->resize(SplitBtm->width(), 188);
    for (TSizePanel *p : {SplitLft, SplitRgt, SplitBtm}) {
        p->SetSizeBarWidth(7);
        p->hide();
    }
    mid->addWidget(SplitLft, 0, 0);
    mid->addWidget(SplitRgt, 0, 2);
    // One row under the others and three columns wide, so the bottom panel also runs beneath the
    // left and right ones.
    mid->addWidget(SplitBtm, 1, 0, 1, 3);
    // Only the centre cell has a stretch factor, so spare width and height go to the page host and
    // not to the panels.
    mid->setColumnStretch(1, 1);
    mid->setRowStretch(0, 1);

    FMenuApi = std::make_unique<TMenuApi>();
    FToolsBar = std::make_unique<TBaseToolsBar>();
    FToolsBar->SetToolBar(tlbMain);
    // The window owns the builder that keeps this callback, so the captured pointer stays valid as
    // long as the builder lives.
    FToolsBar->OnButtonClick = [this](const QString &name) { ToolBarClick(name); };
    RegisterAction(QStringLiteral("asclose"), [this] { close(); });
    FDataApi = std::make_unique<TRemoteApi>();
}

// The destructor body runs before the members and child widgets are destroyed, so the window is
// still whole while its texts are saved.
Tfrmbasemview::~Tfrmbasemview()
{
    SaveLanguage();
}

// The bar has to be set before BuildMenu, which hangs the entries on the bar the builder holds.
// With a null menu the rows are still read, but no entry is made.
void Tfrmbasemview::BuildMainMenu(QMenuBar *menu)
{
    FMenuApi->SetMainMenu(menu);
    FMenuApi->BuildMenu();
    // The bar's white background comes from the program's menu style.
    if (menu)
        menu->update();
}

void Tfrmbasemview::RegisterAction(const QString &name, TRegProc::TMethod method)
{
    FActions.Register(name, std::move(method));
}

void Tfrmbasemview::RefreshToolBarTexts()
{
    FToolsBar->RefreshCaptions();
}

void Tfrmbasemview::ToolBarClick(const QString &actionName)
{
    FActions.Call(actionName);
}

void Tfrmbasemview::paintEvent(QPaintEvent *e)
{
    QMainWindow::paintEvent(e);
    // The pixmap starts out empty, so the first paint fills it; later paints redo it only after a
    // resize.
    if (FBackground.size() != size()) {
        FBackground = QPixmap(size());
        QPainter bp(&FBackground);
        // The lower part takes the odd pixel: a height of 569 gives 284 above and 285 below, with
        // no gap between them.
        const int h = height(), half = h / 2;
        QLinearGradient top(0, 0, 0, half);
        top.setColorAt(0, QColor(0xF5, 0xF9, 0xFF));
        top.setColorAt(1, QColor(0xDE, 0xE8, 0xF5));
        bp.fillRect(0, 0, width(), half, top);
        QLinearGradient bottom(0, half, 0, h);
        bottom.setColorAt(0, QColor(0xDC, 0xE6, 0xF5));
        bottom.setColorAt(1, QColor(0xDE, 0xE6, 0xF5));
        bp.fillRect(0, half, width(), h - half, bottom);
        ++FBackDraws;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, FBackground);
}
