#pragma once
// The page being designed: bands stacked as strips under their captions,
// their objects drawn as placed. Click selects (Ctrl adds), a drag moves
// the selection, the corner handle resizes, a band's lower edge sets its
// height, a selected table's inner lines set its column widths and row
// heights; a palette tool places its object where the band is clicked and
// a field dropped on a band becomes a text showing it. Every edit goes to
// the document as one command when the mouse is released.
#include "reports/designer/DesignDocument.h"

#include <QGraphicsView>
#include <QList>
#include <QPoint>
#include <optional>

inline constexpr const char *kDesignFieldMime = "application/x-courseschedule-report-field";

class TDesignCanvas : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TDesignCanvas(TDesignDocument *doc, QWidget *parent = nullptr);

    const QList<TDesignRef> &Selection() const { return m_selection; }
    void SetSelection(const QList<TDesignRef> &refs);
    int CurrentBand() const { return m_band; }
    // The cell range chosen in the selected table (left, top, right, bottom).
    QRect CellRange() const { return m_cells; }

    // The next click on a band places this tool's object.
    void ArmTool(std::optional<TDesignTool> tool) { m_tool = tool; }
    std::optional<TDesignTool> ArmedTool() const { return m_tool; }

    // Scene geometry (report units): a band's body and where a scene point
    // falls (band -1: none).
    QRectF BandRect(int band) const;
    int BandAt(QPointF scenePos, QPointF *local = nullptr) const;
    // The view point over a band's point.
    QPoint ViewPointOf(int band, QPointF local) const;

signals:
    void SelectionChanged();

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class TDrag { None, Move, Resize, Band, Column, Row };
    void Rebuild();
    void PruneSelection();
    QPointF BandOrigin(int band) const;
    int ObjectAt(int band, QPointF local) const;
    QRectF HandleRect(const TDesignRef &ref) const;
    bool GridLineAt(const TDesignRef &ref, QPointF local, TDrag &kind, int &index) const;
    void PickCell(const TDesignRef &ref, QPointF local, bool extend);

    TDesignDocument *m_doc;
    QList<TDesignRef> m_selection;
    int m_band = -1;
    QRect m_cells;
    std::optional<TDesignTool> m_tool;

    TDrag m_drag = TDrag::None;
    QPointF m_pressScene;
    QPointF m_delta;
    int m_dragIndex = -1; // band, column or row being dragged
};
