/*
 * Paints a framed panel and keeps its contents margins and its children's enabled states in step
 * with it. Setters that change the frame size go through Realign(), which recomputes the margins
 * and schedules a repaint; the others mostly just repaint. On painting, FrameSpec() gathers the
 * frame settings, the frames are drawn first, and the rectangle they leave is passed on to the
 * fill, the grid and the caption. The erase colour is a copy of m_color in the palette, so
 * UpdateErase() has to follow each change of it.
 */
#include "controls/CustomPanel.h"

#include "controls/ColorHls.h"
#include "controls/SystemColors.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

TQCustomPanel::TQCustomPanel(QWidget *parent) : QWidget(parent)
{
    m_borderColor = SysColor::BtnFace();
    m_borderHighlight = SysColor::BtnHighlight();
    m_borderShadow = SysColor::BtnShadow();
    m_flatColor = SysColor::BtnShadow();
    m_color = SysColor::BtnFace();
    m_gradientColorStop = SysColor::BtnFace();
    m_gridColor = SysColor::BtnShadow();
    // Must come after m_color is set, because it copies that colour into the palette.
    UpdateErase();
    m_wasEnabled = isEnabled();
    // During construction the virtual ClientFrameRect() resolves to this class's version; a
    // subclass override takes effect from the next Realign() or resize.
    UpdateClientMargins();
}

TQCustomPanel::~TQCustomPanel() = default;

void TQCustomPanel::SetAlign(TAlign align)
{
    m_align = align;
    SetAlignOf(this, align);
    Realign();
}

void TQCustomPanel::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TQCustomPanel::SetAlignment(Qt::Alignment alignment)
{
    // Drops vertical bits, so AlignRight | AlignVCenter becomes AlignRight. DrawCaption() adds
    // AlignTop itself and places the text vertically through m_alignmentVertical.
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

// An unchanged value returns before any side effect. A follow-up with several calls is passed as a
// parenthesised comma expression, since bare commas would split the macro arguments.
#define CS_PANEL_SETTER(Name, member, Type, after)                                                           \
    void TQCustomPanel::Set##Name(Type v)                                                                    \
    {                                                                                                        \
        if (member == v)                                                                                     \
            return;                                                                                          \
        member = v;                                                                                          \
        after;                                                                                               \
    }

// Properties that alter the frame thickness use Realign(), because the contents margins depend on
// them; colour and caption changes leave the margins alone.
CS_PANEL_SETTER(AlignmentVertical, m_alignmentVertical, TAlignmentVertical, update())
CS_PANEL_SETTER(BorderOuter, m_borderOuter, TFrameStyleEx, Realign())
CS_PANEL_SETTER(BorderInner, m_borderInner, TFrameStyleEx, Realign())
CS_PANEL_SETTER(BorderSides, m_borderSides, TSides, Realign())
CS_PANEL_SETTER(BorderWidth, m_borderWidth, int, Realign())
CS_PANEL_SETTER(BevelWidth, m_bevelWidth, int, Realign())
CS_PANEL_SETTER(BorderColor, m_borderColor, const QColor &, update())
CS_PANEL_SETTER(BorderHighlight, m_borderHighlight, const QColor &, update())
CS_PANEL_SETTER(BorderShadow, m_borderShadow, const QColor &, update())
CS_PANEL_SETTER(FlatColor, m_flatColor, const QColor &, update())
CS_PANEL_SETTER(FlatColorAdjustment, m_flatColorAdjustment, int, update())
CS_PANEL_SETTER(Color, m_color, const QColor &, (UpdateErase(), update()))
CS_PANEL_SETTER(PaintBackground, m_paintBackground, bool, (UpdateErase(), update()))
CS_PANEL_SETTER(FillStyle, m_fillStyle, int, update())
CS_PANEL_SETTER(FullRepaint, m_fullRepaint, bool, update())
CS_PANEL_SETTER(GradientColorStyle, m_gradientColorStyle, TRzGradientColorStyle,
                (update(), RepaintTransparentChildren(this)))
CS_PANEL_SETTER(GradientColorStart, m_gradientColorStart, const QColor &,
                (update(), RepaintTransparentChildren(this)))
CS_PANEL_SETTER(GradientColorStop, m_gradientColorStop, const QColor &,
                (update(), RepaintTransparentChildren(this)))
CS_PANEL_SETTER(GradientDirection, m_gradientDirection, TGradientDirection,
                (update(), RepaintTransparentChildren(this)))
CS_PANEL_SETTER(ShowGrid, m_showGrid, bool, update())
CS_PANEL_SETTER(GridColor, m_gridColor, const QColor &, update())
CS_PANEL_SETTER(GridStyle, m_gridStyle, int, update())
CS_PANEL_SETTER(GridSpacingX, m_gridSpacingX, quint16, update())
CS_PANEL_SETTER(GridSpacingY, m_gridSpacingY, quint16, update())
CS_PANEL_SETTER(CaptionMarginX, m_captionMarginX, int, update())
CS_PANEL_SETTER(CaptionMarginY, m_captionMarginY, int, update())
CS_PANEL_SETTER(CaptionWordWrap, m_captionWordWrap, bool, update())
#undef CS_PANEL_SETTER

void TQCustomPanel::SetTransparent(bool v)
{
    if (v == m_transparent)
        return;
    m_transparent = v;
    UpdateErase();
    update();
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->update();
}

void TQCustomPanel::UpdateErase()
{
    // The background is erased in Color before painting, unless the panel is
    // transparent and paints its own background.
    setAutoFillBackground(!(m_transparent && m_paintBackground));
    // Qt's automatic fill uses the Window role by default. With FillStyle 2 PaintPanel() fills
    // nothing, so this is where the panel's colour comes from.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_color);
    setPalette(pal);
}

QPoint TQCustomPanel::GetClientCursorPos() const
{
    return mapFromGlobal(QCursor::pos());
}

TRect TQCustomPanel::AdjustFrameRect(const TRect &r, bool includeBorderWidth) const
{
    // The BorderWidth band applies to all four sides even where m_borderSides leaves a frame out.
    // With a band of 2 and frame widths of 1 and 0, a 100 by 50 rectangle becomes 3, 3, 97, 47
    // when all sides are on.
    TRect o = r;
    if (includeBorderWidth)
        o = InsetSides(o, m_borderWidth, sdAllSides);
    o = InsetSides(o, FrameStyleWidth(m_borderOuter, m_bevelWidth), m_borderSides);
    return InsetSides(o, FrameStyleWidth(m_borderInner, m_bevelWidth), m_borderSides);
}

TRect TQCustomPanel::GetPaintRect() const
{
    return TRect{0, 0, width(), height()};
}

QColor TQCustomPanel::ParentColor() const
{
    const QWidget *p = parentWidget();
    if (!p)
        return SysColor::BtnFace();
    // A panel parent is asked for its own Color(); other widgets have only their palette to go by.
    if (auto *panel = qobject_cast<const TQCustomPanel *>(p))
        return panel->Color();
    return p->palette().color(QPalette::Window);
}

void TQCustomPanel::RepaintTransparentChildren(QWidget *w)
{
    if (!w)
        return;
    for (QWidget *child : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Looking the property up by name lets any widget class take part; a child without it
        // yields an invalid QVariant and is skipped. repaint() paints at once, whereas update()
        // only queues.
        const QVariant t = child->property("Transparent");
        if (t.isValid() && t.toInt() == 1)
            child->repaint();
    }
}

TPanelFrameSpec TQCustomPanel::FrameSpec() const
{
    TPanelFrameSpec s;
    s.BorderOuter = m_borderOuter;
    s.BorderInner = m_borderInner;
    s.BorderWidth = m_borderWidth;
    s.BorderSides = m_borderSides;
    s.BevelWidth = m_bevelWidth;
    s.BorderColor = m_borderColor;
    s.BorderHighlight = m_borderHighlight;
    s.BorderShadow = m_borderShadow;
    s.FlatColor = m_flatColor;
    s.FlatColorAdjustment = m_flatColorAdjustment;
    s.Color = m_color;
    // Looked up on each call, so a new parent or a changed parent colour is picked up at the next
    // paint.
    s.ParentColor = ParentColor();
    s.Transparent = m_transparent;
    return s;
}

void TQCustomPanel::PaintPanel(QPainter &p)
{
    TRect r = DrawPanelFrames(p, GetPaintRect(), FrameSpec());
    if (!m_transparent && m_paintBackground) {
        // True when the rounded frame is the one touching the fill: the inner frame, or the outer
        // one with no inner frame and no band between them.
        const bool rounded =
            (m_borderOuter == fsFlatRounded && m_borderInner == fsNone && m_borderWidth == 0) ||
            m_borderInner == fsFlatRounded;
        // Saved because the fill may grow one pixel over the frame on the chosen sides, for
        // example from 1, 1, 99, 49 to 0, 0, 100, 50.
        const TRect kept = r;
        if (rounded)
            r = InsetSides(r, -1, m_borderSides);
        if (m_fillStyle == 0 || m_fillStyle == 1)
            p.fillRect(r.ToQRect(), m_color);
        // The corner pixels go on after the fill, which would otherwise cover them, and only where
        // both adjoining sides are shown. right and bottom lie one past the last pixel, hence the
        // - 1.
        if (rounded) {
            const QColor flat = ShiftLightness(m_flatColor, m_flatColorAdjustment);
            const auto has = [this](TSide s) { return HasSide(m_borderSides, s); };
            if (has(sdLeft) && has(sdTop))
                p.fillRect(QRect(r.left, r.top, 1, 1), flat);
            if (has(sdTop) && has(sdRight))
                p.fillRect(QRect(r.right - 1, r.top, 1, 1), flat);
            if (has(sdRight) && has(sdBottom))
                p.fillRect(QRect(r.right - 1, r.bottom - 1, 1, 1), flat);
            if (has(sdBottom) && has(sdLeft))
                p.fillRect(QRect(r.left, r.bottom - 1, 1, 1), flat);
            // Back to the inner rectangle, so that the grid and caption stay off the frame pixels.
            r = kept;
        }
    }
    if (m_showGrid)
        DrawGrid(p, r);
    DrawCaption(p, r);
}

void TQCustomPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintPanel(p);
    // Qt allows one active painter per widget, so this one ends before the signal; a slot may then
    // open its own on the panel.
    p.end();
    emit Painted(this);
}

void TQCustomPanel::DrawCaption(QPainter &p, const TRect &rect)
{
    if (m_caption.isEmpty())
        return;
    p.setFont(font());
    TRect r{rect.left + m_captionMarginX, rect.top + m_captionMarginY, rect.right - m_captionMarginX,
            rect.bottom - m_captionMarginY};
    int flags = int(m_alignment) | Qt::TextExpandTabs;
    if (m_captionWordWrap)
        flags |= Qt::TextWordWrap;
    // Measured with the same wrapping flags as the final drawing, so the height matches the lines
    // that will be drawn.
    const int h = p.boundingRect(r.ToQRect(), flags | Qt::AlignTop, m_caption).height();
    switch (m_alignmentVertical) {
    case avTop:
        if (r.top + h < r.bottom)
            r.bottom = r.top + h;
        break;
    case avCenter:
        // In 0 to 50 with a text height of 20, top becomes 15 and bottom 35. A height of 60 gives
        // top -5 and leaves bottom at 50, so the start of the text falls above the area.
        r.top = (r.bottom + r.top - h) / 2;
        if (r.top + h < r.bottom)
            r.bottom = r.top + h;
        break;
    case avBottom:
        // Leaves one pixel below the text: in 0 to 50 a height of 20 puts top at 29. Text too tall
        // to fit keeps the original top.
        if (r.bottom - h - 1 > r.top)
            r.top = r.bottom - h - 1;
        break;
    }
    p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : SysColor::GrayText());
    // AlignTop, because r has already been moved to the wanted vertical position.
    DrawCaptionText(p, m_caption, r.ToQRect(), flags | Qt::AlignTop);
}

void TQCustomPanel::DrawGrid(QPainter &p, const TRect &r)
{
    // A spacing of 0 turns that direction off and avoids dividing by zero. A width of 100 with
    // spacing 8 gives 12 columns, at left + 7 up to left + 95.
    const int cols = m_gridSpacingX ? r.Width() / m_gridSpacingX : 0;
    const int rows = m_gridSpacingY ? r.Height() / m_gridSpacingY : 0;
    const auto xAt = [&](int i) { return r.left + i * m_gridSpacingX - 1; };
    const auto yAt = [&](int j) { return r.top + j * m_gridSpacingY - 1; };
    switch (m_gridStyle) {
    // Dots sit where columns and rows cross, so a spacing of 0 in either direction leaves none.
    case 0:
        for (int i = 1; i <= cols; ++i)
            for (int j = 1; j <= rows; ++j)
                p.fillRect(QRect(xAt(i), yAt(j), 1, 1), m_gridColor);
        break;
    case 1:
    case 2: {
        // Step 2 paints every other pixel, starting one pixel in, for a dotted line; step 1 paints
        // them all for a solid one.
        const int step = m_gridStyle == 1 ? 2 : 1;
        for (int i = 1; i <= cols; ++i)
            for (int y = r.top + step - 1; y < r.bottom; y += step)
                p.fillRect(QRect(xAt(i), y, 1, 1), m_gridColor);
        for (int j = 1; j <= rows; ++j)
            for (int x = r.left + step - 1; x < r.right; x += step)
                p.fillRect(QRect(x, yAt(j), 1, 1), m_gridColor);
        break;
    }
    default:
        break;
    }
}

TRect TQCustomPanel::ClientFrameRect() const
{
    return AdjustFrameRect(TRect{0, 0, width(), height()}, true);
}

void TQCustomPanel::UpdateClientMargins()
{
    const TRect c = ClientFrameRect();
    // Margins are distances from the edges, so a right edge at 99 in a width of 100 becomes 1. An
    // override may return a rectangle reaching past the panel, which is held at 0.
    setContentsMargins(std::max(c.left, 0), std::max(c.top, 0), std::max(width() - c.right, 0),
                       std::max(height() - c.bottom, 0));
}

void TQCustomPanel::Realign()
{
    UpdateClientMargins();
    update();
}

void TQCustomPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateClientMargins();
    if (m_fullRepaint || !m_caption.isEmpty())
        return; // Qt repaints the whole panel after a resize
    // Only the strips the frames occupy along the right and bottom edges.
    const TRect in = AdjustFrameRect(TRect{0, 0, width(), height()}, true);
    const QPoint m = GetRepaintMargin();
    const QSize old = event->oldSize();
    // Growing from 100 to 120 with in.right at 119 and a margin of 1 updates 2 pixels from x 118.
    if (old.width() != width())
        update(QRect(in.right - m.x(), 0, std::max(old.width(), width()) - in.right + m.x(), height()));
    if (old.height() != height())
        update(QRect(0, in.bottom - m.y(), width(), std::max(old.height(), height()) - in.bottom + m.y()));
}

void TQCustomPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The comparison lets only real transitions through. A second disabling pass would find the
    // children already disabled by this panel and overwrite their remembered states.
    if (event->type() == QEvent::EnabledChange && isEnabled() != m_wasEnabled) {
        m_wasEnabled = isEnabled();
        update();
        UpdateChildrenEnabled(m_wasEnabled);
    }
}

void TQCustomPanel::UpdateChildrenEnabled(bool enable)
{
    const auto children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (!enable) {
        m_childStates.clear();
        for (QWidget *child : children) {
            // isEnabled() would not do here, since Qt has already disabled the children along with
            // the panel. WA_ForceDisabled marks only those disabled explicitly, and it must be
            // read before the next call sets it.
            m_childStates.append({child, !child->testAttribute(Qt::WA_ForceDisabled)});
            child->setEnabled(false);
        }
        return;
    }
    for (QWidget *child : children) {
        // A child added while the panel was disabled has no entry and is enabled. A deleted
        // child's QPointer is null, so its entry cannot match a newer child at the same address.
        bool wasEnabled = true;
        for (const auto &entry : std::as_const(m_childStates))
            if (entry.first == child) {
                wasEnabled = entry.second;
                break;
            }
        if (wasEnabled)
            child->setEnabled(true);
    }
}
