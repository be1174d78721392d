#pragma once
// A framed panel with a size bar along one edge: dragging the bar resizes the
// panel within the free space of its parent less the margins; the optional
// hot spot in the middle of the bar collapses the panel to the bar and
// restores it. The whole surface is painted with the toolbar gradient, cached
// per size.
//
// The bar's edge follows Align (top → bottom edge, bottom → top edge, left →
// right edge, right → left edge; alNone/alCustom by Side; alClient: no bar).
// The panel fixes its own size along the bar's axis (PanelExtent), so it can
// sit in a box layout of its parent or be placed by hand; placed by hand, a
// bottom- or right-aligned panel keeps its bottom or right edge when resized.
#include "controls/CustomPanel.h"
#include "controls/SampleDrawing.h"

#include <QImage>

class QRubberBand;

enum TSplitterStyle { ssStandard, ssGroove, ssBump, ssGroupBar };

class TQCustomSizePanel : public TQCustomPanel
{
    Q_OBJECT
public:
    explicit TQCustomSizePanel(QWidget *parent = nullptr);
    ~TQCustomSizePanel() override;

    void SetAlign(TAlign align) override;
    TSide Side() const { return m_side; }
    void SetSide(TSide side);
    // The alignment that decides the bar's edge (Side resolves alNone/alCustom).
    TAlign EffectiveAlign() const;
    bool IsHorizontalBar() const;

    int SizeBarWidth() const { return m_sizeBarWidth; }
    void SetSizeBarWidth(int v);
    TSplitterStyle SizeBarStyle() const { return m_sizeBarStyle; }
    void SetSizeBarStyle(TSplitterStyle v);
    bool LockBar() const { return m_lockBar; }
    void SetLockBar(bool v) { m_lockBar = v; }
    bool RealTimeDrag() const { return m_realTimeDrag; }
    void SetRealTimeDrag(bool v) { m_realTimeDrag = v; }
    int MarginMin() const { return m_marginMin; }
    void SetMarginMin(int v);
    int MarginMax() const { return m_marginMax; }
    void SetMarginMax(int v);

    bool HotSpotVisible() const { return m_hotSpotVisible; }
    void SetHotSpotVisible(bool v);
    int HotSpotSizePercent() const { return m_hotSpotSizePercent; }
    void SetHotSpotSizePercent(int v);
    bool HotSpotIgnoreMargins() const { return m_hotSpotIgnoreMargins; }
    void SetHotSpotIgnoreMargins(bool v) { m_hotSpotIgnoreMargins = v; }
    QColor HotSpotColor() const { return m_hotSpotColor; }
    void SetHotSpotColor(const QColor &v);
    QColor HotSpotHighlight() const { return m_hotSpotHighlight; }
    void SetHotSpotHighlight(const QColor &v);
    QColor HotSpotDotColor() const { return m_hotSpotDotColor; }
    void SetHotSpotDotColor(const QColor &v);
    QColor HotSpotFrameColor() const { return m_hotSpotFrameColor; }
    void SetHotSpotFrameColor(const QColor &v);

    int GradientColorAdjustment() const { return m_gradientColorAdjustment; } // stored
    void SetGradientColorAdjustment(int v);
    TRzGroupBarGradientPath GradientPath() const { return m_gradientPath; } // stored
    void SetGradientPath(TRzGroupBarGradientPath v);
    TBCSampleDrawing Element() const { return m_element; }
    void SetElement(TBCSampleDrawing v);
    // True: the cached background is dropped so the next paint renders it again.
    void SetDiscardBackground(bool discard);

    bool Collapsed() const { return m_collapsed; }
    int RestoreSize() const { return m_restoreSize; }
    void ResetCollapsed() { m_collapsed = false; }
    bool Dragging() const { return m_dragging; }

    // Size along the bar's axis (height for a horizontal bar, width for a
    // vertical one).
    int PanelExtent() const;
    void SetPanelExtent(int extent);
    void SetPanelHeight(int h);
    void SetPanelWidth(int w);

    TRect GetSizeBarRect() const; // also places the hot spot
    TRect HotSpotRect() const
    {
        GetSizeBarRect();
        return m_hotSpotRect;
    }
    // The parent's client rectangle less what the aligned controls take
    // (hidden ones take nothing); an empty rectangle without a parent.
    TRect GetParentFreeRect() const;
    int GetAvailableExtent() const;
    // Without a parent the position comes back unchanged.
    int ClampBarPosition(int pos) const;

    TRect AdjustFrameRect(const TRect &r, bool includeBorderWidth) const override;
    TRect GetPaintRect() const override;
    QSize sizeHint() const override;

signals:
    void HotSpotClick(TQCustomSizePanel *sender); // after each toggle

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    TRect ClientFrameRect() const override;

    virtual void DrawDragLine(int pos);
    virtual void UpdateHotSpotRect(const TRect &bar) const;
    virtual void UpdateHotSpotHighlight();
    virtual void DrawHotSpot(QPainter &p, bool highlight);
    virtual void DrawSizeBar(QPainter &p);
    virtual void FocusForDrag();
    virtual void DoHotSpotClick();

private:
    bool IsLeading() const;
    bool ManagedByLayout() const;
    bool InBar(const QPoint &p) const;
    bool InHotSpot(const QPoint &p) const;
    int ClampWith(int pos, const TRect &free, const QRect &geom) const;
    void ApplyDragPosition(int pos);
    void EndDrag();
    void ToggleCollapsed();
    void UpdateCursor(const QPoint &p);
    void ResetAxisConstraints();
    void ApplyAxisConstraint();

    TSide m_side = sdLeft;
    int m_sizeBarWidth = 4;
    TSplitterStyle m_sizeBarStyle = ssStandard;
    bool m_lockBar = false;
    bool m_realTimeDrag = false;
    int m_marginMin = 0;
    int m_marginMax = 0;
    bool m_hotSpotVisible = false;
    int m_hotSpotSizePercent = 40;
    bool m_hotSpotIgnoreMargins = false;
    QColor m_hotSpotColor, m_hotSpotHighlight, m_hotSpotDotColor, m_hotSpotFrameColor;
    int m_gradientColorAdjustment = 30;
    TRzGroupBarGradientPath m_gradientPath = gpTopToBottom;
    TBCSampleDrawing m_element = sdWindows7Toolbar;
    bool m_discardBackground = false;
    QImage m_background;

    int m_width = 185; // sizes along each axis that the panel keeps
    int m_height = 41;
    bool m_collapsed = false;
    int m_restoreSize = 100;
    bool m_dragging = false;
    bool m_hotSpotPressed = false;
    int m_dragStart = 0;
    QPoint m_grabGlobal;
    QRect m_startGeometry;
    TRect m_startFree;
    bool m_hasStartFree = false;
    int m_lastPos = 0;
    mutable TRect m_hotSpotRect;
    bool m_recheckHotSpot = false;
    bool m_hotSpotDrawnNormal = true;
    bool m_hotSpotLit = false;
    QRubberBand *m_dragLine = nullptr;
};

// The published sizing panel.
class TSizePanel : public TQCustomSizePanel
{
    Q_OBJECT
public:
    explicit TSizePanel(QWidget *parent = nullptr) : TQCustomSizePanel(parent) {}
};
