/*
 * Sets up the sizing panel and keeps its size, margins and look in step with its alignment.
 * EffectiveAlign turns Align and Side into one edge, and the axis tests, constraints and size
 * setters here branch on it. A requested size is first stored in m_width or m_height, which
 * sizeHint reports, and is then applied either as a fixed size, when the parent has a layout, or
 * straight to the geometry. The look setters store a value and ask for a repaint; some also widen
 * the bar to fit what is drawn on it.
 */
#include "controls/SizePanel.h"

#include "controls/SystemColors.h"

#include <cmath>

TQCustomSizePanel::TQCustomSizePanel(QWidget *parent) : TQCustomPanel(parent)
{
    m_hotSpotColor = SysColor::BtnFace();
    m_hotSpotHighlight = SysColor::Window();
    m_hotSpotDotColor = SysColor::Highlight();
    m_hotSpotFrameColor = SysColor::BtnShadow();
    SetBorderOuter(fsNone);
    // Without tracking, Qt sends move events only while a button is down, so the cursor and the
    // hot spot highlight would not follow a plain hover.
    setMouseTracking(true);
    SetAlign(alLeft);
}

TQCustomSizePanel::~TQCustomSizePanel() = default;

TAlign TQCustomSizePanel::EffectiveAlign() const
{
    // alClient passes through here as well, so Side has no say for it and IsHorizontalBar is
    // false.
    const TAlign a = Align();
    if (a != alNone && a != alCustom)
        return a;
    switch (m_side) {
    case sdLeft:
        return alLeft;
    case sdTop:
        return alTop;
    case sdRight:
        return alRight;
    case sdBottom:
        return alBottom;
    }
    return alLeft;
}

bool TQCustomSizePanel::IsHorizontalBar() const
{
    const TAlign a = EffectiveAlign();
    return a == alTop || a == alBottom;
}

bool TQCustomSizePanel::IsLeading() const
{
    const TAlign a = EffectiveAlign();
    return a == alTop || a == alLeft;
}

bool TQCustomSizePanel::ManagedByLayout() const
{
    // Tests only that the parent has a layout, not that the panel was added to it.
    const QWidget *p = parentWidget();
    return p && p->layout() && !isWindow();
}

void TQCustomSizePanel::SetAlign(TAlign align)
{
    TQCustomPanel::SetAlign(align);
    // The old limits must go before the new one is set: a panel switched from alLeft to alTop
    // would otherwise keep its fixed width of, say, 185 and could not stretch across the parent.
    ResetAxisConstraints();
    ApplyAxisConstraint();
    update();
}

void TQCustomSizePanel::SetSide(TSide side)
{
    if (side == m_side)
        return;
    m_side = side;
    // Runs the whole alignment update with the same Align, since a new side can move the bar to
    // the other axis.
    SetAlign(Align());
}

void TQCustomSizePanel::ResetAxisConstraints()
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (EffectiveAlign() == alClient)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    else if (IsHorizontalBar())
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void TQCustomSizePanel::ApplyAxisConstraint()
{
    // Inside a layout the panel holds its extent by a fixed size on its axis.
    if (!ManagedByLayout() || EffectiveAlign() == alClient)
        return;
    if (IsHorizontalBar())
        setFixedHeight(m_height);
    else
        setFixedWidth(m_width);
}

QSize TQCustomSizePanel::sizeHint() const
{
    return QSize(m_width, m_height);
}

int TQCustomSizePanel::PanelExtent() const
{
    return IsHorizontalBar() ? height() : width();
}

void TQCustomSizePanel::SetPanelExtent(int extent)
{
    if (IsHorizontalBar())
        SetPanelHeight(extent);
    else
        SetPanelWidth(extent);
}

void TQCustomSizePanel::SetPanelHeight(int h)
{
    h = std::max(h, 0);
    m_height = h;
    // Comes after the store, because it makes a parent layout ask sizeHint again.
    updateGeometry();
    if (ManagedByLayout() && IsHorizontalBar()) {
        setFixedHeight(h);
        return;
    }
    QRect g = geometry();
    // QRect::setTop moves the top edge alone and so changes the height. From top 300 and height
    // 100, a new height of 60 gives top 340 with the bottom unmoved; the setHeight below then
    // finds 60 already in place.
    if (EffectiveAlign() == alBottom)
        g.setTop(g.top() + g.height() - h); // the bottom edge stays
    g.setHeight(h);
    setGeometry(g);
}

void TQCustomSizePanel::SetPanelWidth(int w)
{
    w = std::max(w, 0);
    m_width = w;
    updateGeometry();
    if (ManagedByLayout() && !IsHorizontalBar()) {
        setFixedWidth(w);
        return;
    }
    QRect g = geometry();
    if (EffectiveAlign() == alRight)
        g.setLeft(g.left() + g.width() - w); // the right edge stays
    g.setWidth(w);
    setGeometry(g);
}

void TQCustomSizePanel::resizeEvent(QResizeEvent *event)
{
    // In a layout the size across the bar's axis is the layout's choice. Storing it would
    // overwrite the panel's own value: a left panel stretched to 600 high keeps its stored height
    // of 41.
    if (!ManagedByLayout()) {
        m_width = width();
        m_height = height();
    }
    TQCustomPanel::resizeEvent(event);
}

void TQCustomSizePanel::SetSizeBarWidth(int v)
{
    if (v == m_sizeBarWidth)
        return;
    m_sizeBarWidth = v;
    Realign();
}

void TQCustomSizePanel::SetSizeBarStyle(TSplitterStyle v)
{
    if (v == m_sizeBarStyle)
        return;
    m_sizeBarStyle = v;
    // A groove or bump is drawn as two frames of 3 pixels side by side, which need 6; the default
    // bar of 4 is widened, a wider one is left alone.
    if (v != ssStandard && m_sizeBarWidth < 6)
        SetSizeBarWidth(6);
    update();
}

void TQCustomSizePanel::SetMarginMin(int v)
{
    v = std::max(v, 0);
    if (parentWidget()) {
        const int extent = GetAvailableExtent();
        // Both margins together must fit the available extent. With 300 available and m_marginMax
        // at 100, a request for 250 is cut to 200. The check is made only here, so a later change
        // of the parent's size does not alter the stored margin. With alClient the extent is 0 and
        // a positive value becomes 0.
        if (v + m_marginMax > extent)
            v = std::max(extent - m_marginMax, 0);
    }
    m_marginMin = v;
}

void TQCustomSizePanel::SetMarginMax(int v)
{
    v = std::max(v, 0);
    if (parentWidget()) {
        const int extent = GetAvailableExtent();
        if (m_marginMin + v > extent)
            v = std::max(extent - m_marginMin, 0);
    }
    m_marginMax = v;
}

void TQCustomSizePanel::SetHotSpotVisible(bool v)
{
    if (v == m_hotSpotVisible)
        return;
    m_hotSpotVisible = v;
    if (v && m_sizeBarWidth < 7)
        SetSizeBarWidth(7);
    // Clears the flag only; the panel keeps the size it has.
    if (!v)
        m_collapsed = false;
    update();
}

// Generates the setters that need nothing beyond storing a changed value and repainting; values
// are not range-checked.
#define CS_SIZE_SETTER(Name, member, Type)                                                                   \
    void TQCustomSizePanel::Set##Name(Type v)                                                                \
    {                                                                                                        \
        if (member == v)                                                                                     \
            return;                                                                                          \
        member = v;                                                                                          \
        update();                                                                                            \
    }
CS_SIZE_SETTER(HotSpotSizePercent, m_hotSpotSizePercent, int)
CS_SIZE_SETTER(HotSpotColor, m_hotSpotColor, const QColor &)
CS_SIZE_SETTER(HotSpotHighlight, m_hotSpotHighlight, const QColor &)
CS_SIZE_SETTER(HotSpotDotColor, m_hotSpotDotColor, const QColor &)
CS_SIZE_SETTER(HotSpotFrameColor, m_hotSpotFrameColor, const QColor &)
CS_SIZE_SETTER(GradientColorAdjustment, m_gradientColorAdjustment, int)
CS_SIZE_SETTER(GradientPath, m_gradientPath, TRzGroupBarGradientPath)
#undef CS_SIZE_SETTER

void TQCustomSizePanel::SetElement(TBCSampleDrawing v)
{
    m_element = v;
    // paintEvent compares only sizes, so without this a new element would not show until the panel
    // was resized.
    m_background = QImage();
    update();
}

void TQCustomSizePanel::SetDiscardBackground(bool discard)
{
    m_discardBackground = discard;
    if (discard && !m_background.isNull())
        m_background = QImage();
}
