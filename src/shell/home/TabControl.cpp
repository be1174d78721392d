/*
 * Builds a tabbed page with a title band on top, a strip of tab buttons at the left, a tile grid
 * in the middle and a link list at the right. AddTab creates the widgets of a tab, and a click on
 * its button leads to SetActiveTab, which swaps the visible grid and list. FTabIndex is the shared
 * state: the strip and page painters read it, so a change must repaint both. placePanels sizes the
 * four panels and Relayout then places buttons and grids inside them, in that order.
 */
#include "TabControl.h"

#include "BtnImgPanel.h"
#include "FunListControl.h"
#include "NavImages.h"
#include "PaintPanel.h"
#include "VerticalButtonGroup.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace
{
const QColor kLine(0xF1, 0xF1, 0xF1);
constexpr double kSlant = -15.0;
} // namespace

TBGRATabControl::TBGRATabControl(QWidget *parent) : QWidget(parent)
{
    const QPalette pal = palette();
    auto panel = [this](const QColor &c) {
        auto *w = new TPaintPanel(this);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, c);
        w->setPalette(p);
        return w;
    };
    TitlePanel = panel(pal.color(QPalette::Midlight));
    TabStrip = panel(pal.color(QPalette::AlternateBase));
    PageArea = panel(pal.color(QPalette::Base));
    auto *right = new QWidget(this);
    right->setAutoFillBackground(true);
    QPalette rp = right->palette();
    rp.setColor(QPalette::Window, pal.color(QPalette::AlternateBase));
    right->setPalette(rp);
    RightPanel = right;
    TitlePanel->SetPainter([this](QPainter &p, const QSize &s) { drawTitle(p, s); });
    TabStrip->SetPainter([this](QPainter &p, const QSize &s) { drawStrip(p, s); });
    PageArea->SetPainter([this](QPainter &p, const QSize &s) { drawPage(p, s); });
    FLogo = NavImage(QStringLiteral("LOGO48"), QSize(48, 48));
    FBack = NavImage(QStringLiteral("BACK"), QSize(276, 100));
    // All four panels must exist by now, since placePanels sets the geometry of each.
    placePanels();
}

TBGRATabControl::TTabItem TBGRATabControl::AddTab(const QString &caption, const QString &tabImage,
                                                  const QString &sectionImage)
{
    TTabItem t;
    // The index is taken before the append and stored as the button's ViewId, which the click
    // handler passes to SetActiveTab.
    const int index = int(FTabs.size());
    t.TabCaption = caption;
    t.TabButton = new TBGRABtnImgPanel(TabStrip);
    t.TabButton->setObjectName(QStringLiteral("tab%1").arg(index));
    t.TabButton->SetCaption(caption);
    t.TabButton->ViewId = index;
    if (!tabImage.isEmpty())
        t.TabButton->LoadImage(tabImage);
    t.TabButton->ShadowSize = 5;
    t.TabButton->UseGradient = true;
    t.TabButton->HoverColor = QColor(0, 0, 255);
    t.TabButton->BorderColor = palette().color(QPalette::Midlight);
    connect(t.TabButton, &TBGRABtnImgPanel::PanelClick, this,
            [this](TBGRABtnImgPanel *s) { SetActiveTab(s->ViewId); });
    t.TabButton->show();
    t.TileGrid = new TFunListControl(PageArea);
    t.TileGrid->ActivePage = index;
    t.TileGrid->hide();
    t.LinkList = new TVerticalButtonGroup(RightPanel);
    t.LinkList->ActivePage = index;
    t.LinkList->SetButtonWidth(FRightButtonWidth);
    t.LinkList->hide();
    if (!sectionImage.isEmpty())
        t.SectionImage = NavImage(sectionImage, QSize(189, 57));
    // Appended before activation, because SetActiveTab rejects an index not below FTabs.size().
    // The caller gets a copy that shares the widgets, but changing the copy's own fields does not
    // reach the stored tab.
    FTabs << t;
    if (index == 0)
        SetActiveTab(0);
    Relayout();
    return t;
}

void TBGRATabControl::SetActiveTab(int index)
{
    // -1 is accepted and means no active tab; an unchanged index returns without a signal.
    if (index < -1 || index >= FTabs.size() || index == FTabIndex)
        return;
    if (FTabIndex >= 0) {
        FTabs[FTabIndex].TileGrid->hide();
        FTabs[FTabIndex].LinkList->hide();
    }
    FTabIndex = index;
    if (FTabIndex >= 0) {
        FTabs[FTabIndex].TileGrid->show();
        FTabs[FTabIndex].TileGrid->raise();
        FTabs[FTabIndex].LinkList->show();
        FTabs[FTabIndex].LinkList->raise();
    }
    TabStrip->update();
    PageArea->update();
    emit TabChanged(FTabIndex);
}

void TBGRATabControl::SetTabWidth(int w)
{
    FTabWidth = w;
    placePanels();
    // Relayout may widen the strip again through FitTabWidth if w is too narrow for the captions.
    Relayout();
}

void TBGRATabControl::SetTitleHeight(int h)
{
    FTitleHeight = h;
    placePanels();
}

void TBGRATabControl::SetRightWidth(int w)
{
    FRightWidth = w;
    placePanels();
}

void TBGRATabControl::SetRightButtonWidth(int w)
{
    if (w == FRightButtonWidth)
        return;
    FRightButtonWidth = w;
    for (const TTabItem &t : FTabs)
        t.LinkList->SetButtonWidth(w);
}

void TBGRATabControl::placePanels()
{
    const int W = width(), H = height();
    const int below = qMax(0, H - FTitleHeight);
    TitlePanel->setGeometry(0, 0, W, FTitleHeight);
    TabStrip->setGeometry(0, FTitleHeight, FTabWidth, below);
    // With W = 1000, a strip of 150 and a right panel of 200, the right panel starts at 800 and
    // the page is 650 wide. In a narrow window the right panel stops at the strip's edge and the
    // page shrinks to 0.
    RightPanel->setGeometry(qMax(FTabWidth, W - FRightWidth), FTitleHeight, FRightWidth, below);
    PageArea->setGeometry(FTabWidth, FTitleHeight, qMax(0, W - FTabWidth - FRightWidth), below);
    for (const TTabItem &t : FTabs)
        t.LinkList->setGeometry(0, 0, FRightWidth, below);
}

void TBGRATabControl::FitTabWidth()
{
    if (FTabs.isEmpty())
        return;
    QFont f = font();
    f.setPixelSize(13);
    // Measured in bold because the tab buttons draw their caption bold while hovered.
    f.setBold(true);
    const QFontMetrics fm(f);
    int w = FMinCaptionWidth;
    for (const TTabItem &t : FTabs)
        w = qMax(w, fm.horizontalAdvance(t.TabCaption) + 16);
    const int needed = 2 * TabSpacing + w + FPointerWidth + FPointerGap;
    // The strip only grows here; shorter captions do not narrow it.
    if (FTabWidth < needed) {
        FTabWidth = needed;
        placePanels();
    }
}

// A grid that BuildButtons resized needs another call to be centred, as the grid does not notify
// this control.
void TBGRATabControl::Relayout()
{
    FitTabWidth();
    const int bw = FTabWidth - 2 * TabSpacing - FPointerWidth - FPointerGap;
    int y = TabSpacing + ButtonsTopMargin;
    for (const TTabItem &t : FTabs) {
        t.TabButton->setGeometry(FTabLeftMargin, y, bw, ButtonHeight);
        y += ButtonHeight + TabSpacing;
    }
    const int aw = PageArea->width() - 2 * PageMargin, ah = PageArea->height() - 2 * PageMargin;
    const int th = TitleImageHeight;
    for (int i = 0; i < FTabs.size(); ++i) {
        TFunListControl *g = FTabs[i].TileGrid;
        const QSize s = g->size();
        // The clamped sizes serve only for centring: a 400-wide grid in 600 starts 100 past the
        // margin, while one that is too large keeps its size, starts at the margin and is clipped
        // by the page. Of the free height a third goes above the grid.
        const int gw = qMax(0, qMin(s.width(), aw)), gh = qMax(0, qMin(s.height(), ah - th));
        g->setGeometry((aw - gw) / 2 + PageMargin, (ah - th - gh) / 3 + PageMargin + th, s.width(),
                       s.height());
        g->setVisible(i == FTabIndex);
    }
    TabStrip->update();
    PageArea->update();
}

void TBGRATabControl::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placePanels();
    Relayout();
}

void TBGRATabControl::drawTitleText(QPainter &p, const QSize &band, const QString &text,
                                    const QString &fontName, int size, int x, int yOffset) const
{
    QFont f(fontName);
    f.setPixelSize(size);
    f.setBold(true);
    const QFontMetrics fm(f);
    const int cx = fm.horizontalAdvance(text), cy = fm.height();
    // Padding keeps the offset layers inside the image; a font height of 40 gives 10 + 20 = 30.
    const int m = qRound(qAbs(qSin(qDegreesToRadians(15.0))) * cy) + 20;
    const int X = x, Y = (band.height() - cy) / 2 + yOffset;
    // Points pass these steps last to first: the text's corner moves to the origin, is sheared
    // there and goes to (X, Y). The shear factor of about -0.27 moves lower rows to the left, so
    // the text leans right.
    QTransform M;
    M.translate(X, Y);
    M.shear(qTan(qDegreesToRadians(kSlant)), 0);
    M.translate(-m, -m);
    auto layer = [&](int dx, const QColor &c, double opacity) {
        QImage img(cx + 2 * m, cy + 2 * m, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter ip(&img);
        ip.setFont(f);
        ip.setPen(c);
        ip.drawText(m + dx, m + dx + fm.ascent(), text);
        ip.end();
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(M, true);
        p.setOpacity(opacity);
        p.drawImage(0, 0, img);
        p.restore();
    };
    const QColor c1(100, 180, 255), c2(0, 80, 160);
    // Far layers come first so that nearer ones cover them. At i = 5 the colour is c1 with alpha
    // 50, at i = 1 it is (20, 100, 179) with alpha 170.
    for (int i = 5; i >= 1; --i) {
        auto mix = [&](int a, int b) { return b + qRound(i / 5.0 * (a - b)); };
        layer(i,
              QColor(mix(c1.red(), c2.red()), mix(c1.green(), c2.green()), mix(c1.blue(), c2.blue()),
                     200 - 30 * i),
              1);
    }
    layer(0, Qt::white, 1);
    layer(-1, QColor(255, 255, 255, 120), 180 / 255.0);
}

void TBGRATabControl::drawTitle(QPainter &p, const QSize &s) const
{
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, palette().color(QPalette::Midlight).lighter(110));
    g.setColorAt(1, palette().color(QPalette::Midlight));
    p.fillRect(QRect(QPoint(0, 0), s), g);
    if (!FLogo.isNull())
        p.drawImage(30, 8, FLogo);
    if (!FBack.isNull())
        p.drawImage(s.width() - 300, -38, FBack);
    p.setPen(kLine);
    p.drawLine(1, s.height() - 1, s.width() - 2, s.height() - 1);
    drawTitleText(p, s, QStringLiteral("Lumetra 排课"), QStringLiteral("微软雅黑"), 34, 80, 0);
    drawTitleText(p, s, QStringLiteral("── 3步极速生成课表"), QStringLiteral("宋体"), 17, 300, 5);
    drawTitleText(p, s, QStringLiteral("① 一键导入数据 → ② 智能自动排课 → ③ 拖拽微调"),
                  QStringLiteral("宋体"), 16, 500, 5);
}

void TBGRATabControl::drawStrip(QPainter &p, const QSize &s) const
{
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is 276 by 100, so it touches the bottom and 56 of its columns fall past the
    // right edge.
    if (!FBack.isNull())
        p.drawImage(s.width() - 220, s.height() - 100, FBack);
    p.setPen(kLine);
    p.drawLine(1, s.height() - 1, s.width() - 2, s.height() - 1);
    if (FTabIndex < 0)
        return;
    const TBGRABtnImgPanel *b = FTabs[FTabIndex].TabButton;
    const QRect r = b->geometry().adjusted(0, b->BorderWidth, 0, -b->BorderWidth);
    // QRect::right() is the last pixel inside, so + 1 gives the true edge of the button.
    const int x0 = r.right() + 1 + FPointerGap, y0 = r.top(), bh = ButtonHeight;
    p.fillRect(QRect(QPoint(x0, y0 + 1), QPoint(s.width(), y0 + bh - 1)), Qt::white);
    QPainterPath tri;
    tri.moveTo(x0 - 1, y0 + 3);
    tri.lineTo(x0 - 1, y0 + bh - 3);
    tri.lineTo(s.width(), y0 + bh * 0.5);
    tri.closeSubpath();
    QLinearGradient g(x0 - 1, 0, s.width(), 0);
    g.setColorAt(0, palette().color(QPalette::Midlight));
    g.setColorAt(1, palette().color(QPalette::AlternateBase));
    p.fillPath(tri, g);
    p.setPen(QColor(255, 255, 255, 120));
    p.drawPath(tri);
}

void TBGRATabControl::drawPage(QPainter &p, const QSize &s) const
{
    if (FTabIndex < 0)
        return;
    const QImage &img = FTabs[FTabIndex].SectionImage;
    // Centred in the band that Relayout keeps free above the grid.
    if (img.width() > 0)
        p.drawImage((s.width() - img.width()) / 2, (TitleImageHeight - img.height()) / 2 + PageMargin, img);
}
