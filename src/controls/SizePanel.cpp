#include "controls/SizePanel.h"

#include "controls/SystemColors.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <cmath>

TQCustomSizePanel::TQCustomSizePanel(QWidget *parent) : TQCustomPanel(parent)
{
    m_hotSpotColor = SysColor::BtnFace();
    m_hotSpotHighlight = SysColor::Window();
    m_hotSpotDotColor = SysColor::Highlight();
    m_hotSpotFrameColor = SysColor::BtnShadow();
    SetBorderOuter(fsNone);
    setMouseTracking(true);
    SetAlign(alLeft);
}

TQCustomSizePanel::~TQCustomSizePanel() = default;

TAlign TQCustomSizePanel::EffectiveAlign() const
{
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
    const QWidget *p = parentWidget();
    return p && p->layout() && !isWindow();
}

void TQCustomSizePanel::SetAlign(TAlign align)
{
    TQCustomPanel::SetAlign(align);
    ResetAxisConstraints();
    ApplyAxisConstraint();
    update();
}

void TQCustomSizePanel::SetSide(TSide side)
{
    if (side == m_side)
        return;
    m_side = side;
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
    updateGeometry();
    if (ManagedByLayout() && IsHorizontalBar()) {
        setFixedHeight(h);
        return;
    }
    QRect g = geometry();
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
    if (v != ssStandard && m_sizeBarWidth < 6)
        SetSizeBarWidth(6);
    update();
}

void TQCustomSizePanel::SetMarginMin(int v)
{
    v = std::max(v, 0);
    if (parentWidget()) {
        const int extent = GetAvailableExtent();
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
    if (!v)
        m_collapsed = false;
    update();
}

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
    m_background = QImage();
    update();
}

void TQCustomSizePanel::SetDiscardBackground(bool discard)
{
    m_discardBackground = discard;
    if (discard && !m_background.isNull())
        m_background = QImage();
}

TRect TQCustomSizePanel::GetSizeBarRect() const
{
    const int t = m_sizeBarWidth, w = width(), h = height();
    TRect bar;
    switch (EffectiveAlign()) {
    case alTop:
        bar = {0, h - t, w, h};
        break;
    case alBottom:
        bar = {0, 0, w, t};
        break;
    case alLeft:
        bar = {w - t, 0, w, h};
        break;
    case alRight:
        bar = {0, 0, t, h};
        break;
    default:
        bar = {};
        break;
    }
    UpdateHotSpotRect(bar);
    return bar;
}

void TQCustomSizePanel::UpdateHotSpotRect(const TRect &bar) const
{
    const bool horizontal = IsHorizontalBar();
    const int len = horizontal ? bar.Width() : bar.Height();
    const int start = horizontal ? bar.left : bar.top;
    const int mid = len / 2 + start;
    const int half = int(std::nearbyint(m_hotSpotSizePercent / 100.0 * len)) / 2;
    if (horizontal)
        m_hotSpotRect = {mid - half, bar.top, mid + half, bar.bottom};
    else
        m_hotSpotRect = {bar.left, mid - half, bar.right, mid + half};
}

TRect TQCustomSizePanel::ClientFrameRect() const
{
    TRect r = AdjustFrameRect(TRect{0, 0, width(), height()}, true);
    const int cut = m_sizeBarWidth + 1;
    switch (EffectiveAlign()) {
    case alTop:
        r.bottom = std::min(r.bottom, height() - cut);
        break;
    case alBottom:
        r.top = std::max(r.top, cut);
        break;
    case alLeft:
        r.right = std::min(r.right, width() - cut);
        break;
    case alRight:
        r.left = std::max(r.left, cut);
        break;
    default:
        break;
    }
    return r;
}

TRect TQCustomSizePanel::GetPaintRect() const
{
    TRect r{0, 0, width(), height()};
    switch (EffectiveAlign()) {
    case alTop:
        r.bottom -= m_sizeBarWidth;
        break;
    case alBottom:
        r.top += m_sizeBarWidth;
        break;
    case alLeft:
        r.right -= m_sizeBarWidth;
        break;
    case alRight:
        r.left += m_sizeBarWidth;
        break;
    default:
        break;
    }
    return r;
}

TRect TQCustomSizePanel::AdjustFrameRect(const TRect &r, bool includeBorderWidth) const
{
    if (m_collapsed)
        return r;
    return TQCustomPanel::AdjustFrameRect(r, includeBorderWidth);
}

TRect TQCustomSizePanel::GetParentFreeRect() const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return {};
    TRect f = TRect::FromQRect(parent->contentsRect());
    for (QWidget *c : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (c->isWindow() || (c != this && c->isHidden()))
            continue;
        TAlign a = AlignOf(c);
        if (a == alNone || a == alCustom)
            a = EffectiveAlign();
        switch (a) {
        case alTop:
            f.top += c->height();
            break;
        case alBottom:
            f.bottom -= c->height();
            break;
        case alLeft:
            f.left += c->width();
            break;
        case alRight:
            f.right -= c->width();
            break;
        default:
            break;
        }
    }
    return f;
}

int TQCustomSizePanel::GetAvailableExtent() const
{
    const TRect f = GetParentFreeRect();
    switch (EffectiveAlign()) {
    case alTop:
        return f.bottom - y();
    case alBottom:
        return height() + f.bottom - f.top;
    case alLeft:
        return f.right - x();
    case alRight:
        return width() + f.right - f.left;
    default:
        return 0;
    }
}

int TQCustomSizePanel::ClampWith(int pos, const TRect &f, const QRect &g) const
{
    const int m = m_marginMin + m_sizeBarWidth + 1;
    switch (EffectiveAlign()) {
    case alTop:
        pos = std::max(pos, m);
        return std::min(pos, f.bottom - m_marginMax - g.y());
    case alBottom:
        pos = std::max(pos, f.top + m_marginMax - g.y());
        return std::min(pos, g.height() - m);
    case alLeft:
        pos = std::max(pos, m);
        return std::min(pos, f.right - m_marginMax - g.x());
    case alRight:
        pos = std::max(pos, f.left + m_marginMax - g.x());
        return std::min(pos, g.width() - m);
    default:
        return pos;
    }
}

int TQCustomSizePanel::ClampBarPosition(int pos) const
{
    if (!parentWidget())
        return pos;
    return ClampWith(pos, GetParentFreeRect(), geometry());
}

bool TQCustomSizePanel::InBar(const QPoint &p) const
{
    return GetSizeBarRect().ToQRect().contains(p);
}

bool TQCustomSizePanel::InHotSpot(const QPoint &p) const
{
    GetSizeBarRect();
    return m_hotSpotVisible && m_hotSpotRect.ToQRect().contains(p);
}

void TQCustomSizePanel::FocusForDrag()
{
    setFocus(Qt::MouseFocusReason);
}

void TQCustomSizePanel::mousePressEvent(QMouseEvent *event)
{
    TQCustomPanel::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    if (!InBar(p))
        return;
    const bool onHotSpot = InHotSpot(p);
    if (m_lockBar && !onHotSpot)
        return;
    if (!m_realTimeDrag)
        FocusForDrag();
    m_dragging = true;
    m_hotSpotPressed = onHotSpot;
    m_dragStart = IsLeading() ? (IsHorizontalBar() ? height() : width()) : 0;
    m_grabGlobal = event->globalPosition().toPoint();
    m_startGeometry = geometry();
    m_hasStartFree = parentWidget() != nullptr;
    m_startFree = GetParentFreeRect();
    DrawDragLine(m_dragStart);
    m_lastPos = m_dragStart;
}

void TQCustomSizePanel::ApplyDragPosition(int pos)
{
    const int start = IsHorizontalBar() ? m_startGeometry.height() : m_startGeometry.width();
    const int size = IsLeading() ? pos : m_dragStart - pos + start;
    SetPanelExtent(size);
}

void TQCustomSizePanel::mouseMoveEvent(QMouseEvent *event)
{
    TQCustomPanel::mouseMoveEvent(event);
    const QPoint local = event->position().toPoint();
    if (m_dragging && !(m_hotSpotPressed && m_lockBar)) {
        // The drag start plus the mouse movement since the press.
        const QPoint moved = event->globalPosition().toPoint() - m_grabGlobal;
        int pos = m_dragStart + (IsHorizontalBar() ? moved.y() : moved.x());
        if (m_hasStartFree)
            pos = ClampWith(pos, m_startFree, m_startGeometry);
        if (pos != m_lastPos) {
            if (IsLeading() ? pos > m_lastPos : pos < m_lastPos)
                m_collapsed = false;
            m_hotSpotPressed = false;
            DrawDragLine(pos);
            if (m_realTimeDrag)
                ApplyDragPosition(pos);
        }
        m_lastPos = pos;
    }
    if (!m_dragging)
        UpdateHotSpotHighlight();
    UpdateCursor(local);
}

void TQCustomSizePanel::UpdateCursor(const QPoint &p)
{
    if (InBar(p) && (!m_lockBar || InHotSpot(p))) {
        if (InHotSpot(p))
            setCursor(Qt::PointingHandCursor);
        else if (!m_lockBar)
            setCursor(IsHorizontalBar() ? Qt::SplitVCursor : Qt::SplitHCursor);
    } else if (!m_dragging) {
        unsetCursor();
    }
}

void TQCustomSizePanel::EndDrag()
{
    m_dragging = false;
    if (m_dragLine)
        m_dragLine->hide();
}

void TQCustomSizePanel::mouseReleaseEvent(QMouseEvent *event)
{
    TQCustomPanel::mouseReleaseEvent(event);
    if (!((m_dragging && event->button() == Qt::LeftButton) || m_hotSpotPressed))
        return;
    const bool wasDragging = m_dragging;
    EndDrag();
    if (wasDragging && !m_realTimeDrag && m_lastPos != m_dragStart)
        ApplyDragPosition(m_lastPos);
    if (m_hotSpotPressed) {
        m_hotSpotPressed = false;
        if (InHotSpot(event->position().toPoint()))
            ToggleCollapsed();
    }
    m_recheckHotSpot = true;
    update();
}

void TQCustomSizePanel::ToggleCollapsed()
{
    m_collapsed = !m_collapsed;
    if (m_collapsed) {
        m_restoreSize = PanelExtent();
        SetPanelExtent(m_sizeBarWidth + 1 + (m_hotSpotIgnoreMargins ? 0 : m_marginMin));
    } else {
        if (IsLeading())
            m_restoreSize = ClampBarPosition(m_restoreSize);
        SetPanelExtent(m_restoreSize);
    }
    UpdateClientMargins();
    DoHotSpotClick();
}

void TQCustomSizePanel::DoHotSpotClick()
{
    emit HotSpotClick(this);
}

void TQCustomSizePanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_dragging) {
        EndDrag();
        m_hotSpotPressed = false;
        event->accept();
        return;
    }
    TQCustomPanel::keyPressEvent(event);
}

void TQCustomSizePanel::leaveEvent(QEvent *event)
{
    TQCustomPanel::leaveEvent(event);
    if (!(m_hotSpotPressed && m_lockBar))
        UpdateHotSpotHighlight();
}

void TQCustomSizePanel::UpdateHotSpotHighlight()
{
    if (!m_hotSpotVisible)
        return;
    const bool over = underMouse() && InHotSpot(mapFromGlobal(QCursor::pos()));
    if (over == m_hotSpotLit)
        return;
    m_hotSpotLit = over;
    m_hotSpotDrawnNormal = !over;
    update(m_hotSpotRect.ToQRect());
}

void TQCustomSizePanel::DrawDragLine(int pos)
{
    // An outline where the bar would go, shown only while dragging without
    // live resizing.
    if (m_realTimeDrag || !parentWidget())
        return;
    if (!m_dragging || pos == m_dragStart) {
        if (m_dragLine)
            m_dragLine->hide();
        return;
    }
    if (!m_dragLine)
        m_dragLine = new QRubberBand(QRubberBand::Line, parentWidget());
    const QRect g = m_startGeometry;
    const int t = m_sizeBarWidth;
    QRect line;
    switch (EffectiveAlign()) {
    case alTop:
        line = QRect(g.left(), g.top() + pos - t, g.width(), t);
        break;
    case alBottom:
        line = QRect(g.left(), g.top() + pos, g.width(), t);
        break;
    case alLeft:
        line = QRect(g.left() + pos - t, g.top(), t, g.height());
        break;
    case alRight:
        line = QRect(g.left() + pos, g.top(), t, g.height());
        break;
    default:
        return;
    }
    m_dragLine->setGeometry(line);
    m_dragLine->show();
    m_dragLine->raise();
}

void TQCustomSizePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The background drawing covers the whole panel, frames included.
    if (m_background.size() != size())
        m_background = RenderSampleDrawing(size(), m_element);
    p.drawImage(0, 0, m_background);
    DrawSizeBar(p);
    if (ShowGrid())
        DrawGrid(p, ClientFrameRect());
    p.end();
    emit Painted(this);
}

void TQCustomSizePanel::DrawSizeBar(QPainter &p)
{
    const TRect b = GetSizeBarRect();
    if (m_sizeBarStyle == ssGroove || m_sizeBarStyle == ssBump) {
        const TFrameStyleEx style = m_sizeBarStyle == ssGroove ? fsStatus : fsPopup;
        if (IsHorizontalBar()) {
            const int m = b.Height() / 2 + b.top;
            DrawStyledFrameAll(p, TRect{b.left, m - 3, b.right, m}, style);
            DrawStyledFrameAll(p, TRect{b.left, m, b.right, m + 3}, style);
        } else {
            const int m = b.Width() / 2 + b.left;
            DrawStyledFrameAll(p, TRect{m - 3, b.top, m, b.bottom}, style);
            DrawStyledFrameAll(p, TRect{m, b.top, m + 3, b.bottom}, style);
        }
    }
    if (m_hotSpotVisible && EffectiveAlign() != alClient) {
        if (m_recheckHotSpot) {
            m_hotSpotLit = underMouse() && InHotSpot(mapFromGlobal(QCursor::pos()));
            m_recheckHotSpot = false;
        }
        DrawHotSpot(p, m_hotSpotLit);
        m_hotSpotDrawnNormal = !m_hotSpotLit;
    }
}

void TQCustomSizePanel::DrawHotSpot(QPainter &p, bool highlight)
{
    const TRect h = m_hotSpotRect;
    const TRect in = DrawEdgeLines(p, h, m_hotSpotFrameColor, m_hotSpotFrameColor, sdAllSides);
    p.fillRect(in.ToQRect(), highlight ? m_hotSpotHighlight : m_hotSpotColor);
    p.setPen(m_hotSpotDotColor);
    p.setBrush(m_hotSpotDotColor);
    const TAlign a = EffectiveAlign();
    const auto tri = [&p](QPoint a1, QPoint a2, QPoint a3) {
        const QPoint pts[3] = {a1, a2, a3};
        p.drawPolygon(pts, 3);
    };
    if (IsHorizontalBar()) {
        const int m = h.Height() / 2 + h.top;
        const bool up = (a == alTop) != m_collapsed;
        const int tip = up ? m - 1 : m + 1, base = up ? m + 1 : m - 1;
        tri({h.left + 6, base}, {h.left + 8, tip}, {h.left + 10, base});
        tri({h.right - 6, base}, {h.right - 8, tip}, {h.right - 10, base});
        const int n = (h.Width() - 32) / 3;
        for (int i = 0; n >= 0 && i <= n; ++i)
            p.fillRect(QRect(h.left + 15 + 3 * i, m, 1, 1), m_hotSpotDotColor);
    } else {
        const int m = h.Width() / 2 + h.left;
        const bool left = (a == alLeft) != m_collapsed;
        const int tip = left ? m - 1 : m + 1, base = left ? m + 1 : m - 1;
        tri({base, h.top + 6}, {tip, h.top + 8}, {base, h.top + 10});
        tri({base, h.bottom - 6}, {tip, h.bottom - 8}, {base, h.bottom - 10});
        const int n = (h.Height() - 32) / 3;
        for (int i = 0; n >= 0 && i <= n; ++i)
            p.fillRect(QRect(m, h.top + 15 + 3 * i, 1, 1), m_hotSpotDotColor);
    }
}
