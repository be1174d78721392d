#pragma once
// A panel that paints its own two-part frame (outer style, a band of
// BorderWidth pixels, inner style, each on the chosen sides), an optional
// grid and its caption. Disabling it disables its direct children and
// enabling it restores the states they had before.
#include "controls/ControlAlign.h"
#include "controls/FrameDrawing.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class TQCustomPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TQCustomPanel(QWidget *parent = nullptr);
    ~TQCustomPanel() override;

    TAlign Align() const { return m_align; }
    virtual void SetAlign(TAlign align);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    Qt::Alignment Alignment() const { return m_alignment; } // horizontal: left, right or centre
    void SetAlignment(Qt::Alignment alignment);
    TAlignmentVertical AlignmentVertical() const { return m_alignmentVertical; }
    virtual void SetAlignmentVertical(TAlignmentVertical v);

    TFrameStyleEx BorderOuter() const { return m_borderOuter; }
    virtual void SetBorderOuter(TFrameStyleEx v);
    TFrameStyleEx BorderInner() const { return m_borderInner; }
    virtual void SetBorderInner(TFrameStyleEx v);
    TSides BorderSides() const { return m_borderSides; }
    virtual void SetBorderSides(TSides v);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int v);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int v);
    QColor BorderColor() const { return m_borderColor; }
    virtual void SetBorderColor(const QColor &v);
    QColor BorderHighlight() const { return m_borderHighlight; }
    virtual void SetBorderHighlight(const QColor &v);
    QColor BorderShadow() const { return m_borderShadow; }
    virtual void SetBorderShadow(const QColor &v);
    QColor FlatColor() const { return m_flatColor; }
    virtual void SetFlatColor(const QColor &v);
    int FlatColorAdjustment() const { return m_flatColorAdjustment; }
    virtual void SetFlatColorAdjustment(int v);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &v);

    bool PaintBackground() const { return m_paintBackground; }
    virtual void SetPaintBackground(bool v);
    int FillStyle() const { return m_fillStyle; } // 0, 1: fill with Color; 2: leave unfilled
    virtual void SetFillStyle(int v);
    bool Transparent() const { return m_transparent; }
    virtual void SetTransparent(bool v);
    bool FullRepaint() const { return m_fullRepaint; }
    void SetFullRepaint(bool v);

    // Stored only: the panel paints no gradient of its own.
    TRzGradientColorStyle GradientColorStyle() const { return m_gradientColorStyle; }
    virtual void SetGradientColorStyle(TRzGradientColorStyle v);
    QColor GradientColorStart() const { return m_gradientColorStart; }
    virtual void SetGradientColorStart(const QColor &v);
    QColor GradientColorStop() const { return m_gradientColorStop; }
    virtual void SetGradientColorStop(const QColor &v);
    TGradientDirection GradientDirection() const { return m_gradientDirection; }
    virtual void SetGradientDirection(TGradientDirection v);

    bool ShowGrid() const { return m_showGrid; }
    virtual void SetShowGrid(bool v);
    QColor GridColor() const { return m_gridColor; }
    virtual void SetGridColor(const QColor &v);
    int GridStyle() const { return m_gridStyle; } // 0 dots, 1 dotted lines, 2 solid lines
    virtual void SetGridStyle(int v);
    quint16 GridSpacingX() const { return m_gridSpacingX; }
    virtual void SetGridSpacingX(quint16 v);
    quint16 GridSpacingY() const { return m_gridSpacingY; }
    virtual void SetGridSpacingY(quint16 v);

    int CaptionMarginX() const { return m_captionMarginX; }
    virtual void SetCaptionMarginX(int v);
    int CaptionMarginY() const { return m_captionMarginY; }
    virtual void SetCaptionMarginY(int v);
    bool CaptionWordWrap() const { return m_captionWordWrap; }
    virtual void SetCaptionWordWrap(bool v);

    // The mouse position in client coordinates.
    virtual QPoint GetClientCursorPos() const;
    // r moved in by the outer and inner frame widths (and first by
    // BorderWidth on all sides when includeBorderWidth).
    virtual TRect AdjustFrameRect(const TRect &r, bool includeBorderWidth) const;
    // Where frames are painted: the whole control.
    virtual TRect GetPaintRect() const;
    virtual QPoint GetRepaintMargin() const { return QPoint(1, 1); }

    // The parent's colour (the button face without a parent).
    QColor ParentColor() const;
    // Repaints every child whose property "Transparent" is true.
    static void RepaintTransparentChildren(QWidget *w);

signals:
    void Painted(TQCustomPanel *sender); // at the end of every paint

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The framed panel's own painting (frames, fill, grid, caption).
    void PaintPanel(QPainter &p);
    virtual void UpdateChildrenEnabled(bool enable);
    virtual void DrawCaption(QPainter &p, const TRect &r);
    virtual void DrawGrid(QPainter &p, const TRect &r);
    // Children are laid out inside this rectangle (contents margins follow it).
    virtual TRect ClientFrameRect() const;
    void UpdateClientMargins();
    void Realign();
    TPanelFrameSpec FrameSpec() const;
    void UpdateErase();

private:
    TAlign m_align = alNone;
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    TAlignmentVertical m_alignmentVertical = avCenter;
    TFrameStyleEx m_borderOuter = fsRaised;
    TFrameStyleEx m_borderInner = fsNone;
    TSides m_borderSides = sdAllSides;
    int m_borderWidth = 0;
    int m_bevelWidth = 1;
    QColor m_borderColor, m_borderHighlight, m_borderShadow, m_flatColor, m_color;
    int m_flatColorAdjustment = 30;
    bool m_paintBackground = true;
    int m_fillStyle = 2;
    bool m_transparent = false;
    bool m_fullRepaint = true;
    TRzGradientColorStyle m_gradientColorStyle = gcsSystem;
    QColor m_gradientColorStart = Qt::white, m_gradientColorStop;
    TGradientDirection m_gradientDirection = gdHorizontalEnd;
    bool m_showGrid = false;
    QColor m_gridColor;
    int m_gridStyle = 0;
    quint16 m_gridSpacingX = 8, m_gridSpacingY = 8;
    int m_captionMarginX = 0, m_captionMarginY = 0;
    bool m_captionWordWrap = true;
    // Direct children and whether each was enabled when the panel was disabled.
    QList<QPair<QPointer<QWidget>, bool>> m_childStates;
    bool m_wasEnabled = true;
};
