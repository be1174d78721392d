/*
 * Paints the strip of footer cells from the grid's state, keeping none of its own beyond the grid
 * pointer. Each paint walks the horizontal header in visual order, takes position and width from
 * it, and asks the grid for the column's look and text. Moved, resized or scrolled columns
 * therefore line up as soon as the strip is repainted.
 */
#include "controls/grid/GridFooter.h"

#include "controls/grid/DataGrid.h"

#include <QHeaderView>
#include <QPainter>

TGridFooter::TGridFooter(TDataGrid *grid) : QWidget(grid), m_grid(grid)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void TGridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QHeaderView *header = m_grid->horizontalHeader();
    // Section positions count from the header's viewport, which starts right of the row header, so
    // its width is added. With a row header of 30, a column scrolled to -20 starts at x = 10, and
    // the clip below hides its first 20 pixels.
    const int offset = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
    const QColor line = palette().color(QPalette::Mid);
    p.setPen(line);
    // Drawn before the clip is set, so that the line also runs below the row header.
    p.drawLine(0, 0, width(), 0);
    p.setClipRect(QRect(offset, 0, width() - offset, height()));
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        const QRect r(offset + header->sectionViewportPosition(logical), 0, header->sectionSize(logical),
                      height());
        if (r.right() < offset || r.left() > width())
            continue;
        const TGridColumnLook &look = m_grid->ColumnLook(logical);
        if (look.footerColor.isValid())
            p.fillRect(r, look.footerColor);
        p.setPen(line);
        p.drawLine(r.topRight(), r.bottomRight());
        const QString text = m_grid->FooterText(logical);
        if (!text.isEmpty()) {
            QFont f = font();
            if (look.footerFontSize > 0)
                f.setPointSize(look.footerFontSize);
            f.setBold(look.footerBold);
            p.setFont(f);
            p.setPen(look.footerFontColor.isValid() ? look.footerFontColor
                                                    : palette().color(QPalette::WindowText));
            const Qt::Alignment align = look.hasFooterAlign ? look.footerAlign : Qt::AlignRight;
            p.drawText(r.adjusted(3, 0, -4, 0), int(align | Qt::AlignVCenter), text);
        }
        if (m_grid->m_drawFrames) {
            QPen pen(QColor(0, 255, 0));
            pen.setWidth(m_grid->m_frameWidth);
            p.setPen(pen);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            p.drawLine(r.topLeft(), r.topRight());
        }
        // Emitted while the painter is still active, and not for hidden columns or those outside
        // the view.
        emit m_grid->footerPainted(logical, r);
    }
}
