/*
 * Turns mouse and key input on the size bar into resizing, collapsing and restoring the panel. A
 * press records the start position, geometry and free space; moves compute a clamped bar position
 * from that record and either resize at once or shift an outline; the release applies the last
 * position or, if the bar never moved, toggles the hot spot. m_dragging and m_hotSpotPressed carry
 * the state between these events, and Escape clears both. Positions are in the panel's coordinates
 * as they were at the press.
 */
#include "controls/SizePanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include <cmath>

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
    // Escape reaches keyPressEvent only when the panel has the focus, so a drag with an outline
    // takes it.
    if (!m_realTimeDrag)
        FocusForDrag();
    m_dragging = true;
    m_hotSpotPressed = onHotSpot;
    // The position stands for the bar's outer edge: the panel's extent for top and left alignment,
    // 0 for bottom and right, where the bar lies at the panel's origin.
    m_dragStart = IsLeading() ? (IsHorizontalBar() ? height() : width()) : 0;
    m_grabGlobal = event->globalPosition().toPoint();
    m_startGeometry = geometry();
    m_hasStartFree = parentWidget() != nullptr;
    // Taken once, because live resizing changes the free space with each step and the limits would
    // move during the drag.
    m_startFree = GetParentFreeRect();
    DrawDragLine(m_dragStart);
    m_lastPos = m_dragStart;
}

void TQCustomSizePanel::ApplyDragPosition(int pos)
{
    const int start = IsHorizontalBar() ? m_startGeometry.height() : m_startGeometry.width();
    // For a bottom or right panel, moving the bar towards negative positions enlarges it: 200 wide
    // and dragged to -30 gives 0 + 30 + 200 = 230. Working from the start size keeps steps from
    // adding up errors.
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
            // Growing means a rising position for top and left, a falling one for bottom and
            // right. A panel that grows is no longer collapsed.
            if (IsLeading() ? pos > m_lastPos : pos < m_lastPos)
                m_collapsed = false;
            // Once the bar has moved, the press is a drag and the release must not toggle the
            // panel.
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
        // During a drag the pointer can leave the bar, and the cursor then keeps its shape.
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
    // After Escape both flags are false, so the release that follows does nothing here.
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
    // The resize may have moved the hot spot without any mouse movement, so the next paint tests
    // the pointer again.
    m_recheckHotSpot = true;
    update();
}

void TQCustomSizePanel::ToggleCollapsed()
{
    m_collapsed = !m_collapsed;
    if (m_collapsed) {
        m_restoreSize = PanelExtent();
        // With a bar of 7 and m_marginMin of 20 the collapsed size is 28, or 8 when margins are
        // ignored. The extra pixel matches the cut in ClientFrameRect.
        SetPanelExtent(m_sizeBarWidth + 1 + (m_hotSpotIgnoreMargins ? 0 : m_marginMin));
    } else {
        // The parent may have shrunk meanwhile. Only for top and left is a bar position the same
        // number as the extent, so only there can the size go through the position clamp.
        if (IsLeading())
            m_restoreSize = ClampBarPosition(m_restoreSize);
        SetPanelExtent(m_restoreSize);
    }
    // AdjustFrameRect depends on m_collapsed, so the margins have to be worked out after the flag
    // and size are set.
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
        // Nothing is applied: an outlined drag leaves the size as it was, while a live one keeps
        // the size reached so far.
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
    // Created on first use as a child of the parent, which owns it and whose coordinates the line
    // uses.
    if (!m_dragLine)
        m_dragLine = new QRubberBand(QRubberBand::Line, parentWidget());
    const QRect g = m_startGeometry;
    const int t = m_sizeBarWidth;
    QRect line;
    switch (EffectiveAlign()) {
    case alTop:
        // For top and left the position is the bar's far edge, so the thickness is taken off: a
        // left panel at x 10 with position 200 and a bar of 7 puts the line at 203 to 210. For
        // bottom and right the position is where the bar begins.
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
