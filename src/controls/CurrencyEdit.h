/*
 * Declares the widget side of an amount edit. The number, its digit counts and the read-only flag
 * live in the single member m_cells, while colours, fonts, line width and caret display state are
 * fields of the widget. The value getters read m_cells directly, so there is no second copy to
 * keep in step. Mouse, key and focus input arrives through the protected Qt overrides, and the
 * signals and virtual Do hooks give owners and subclasses a place to follow changes.
 */
#pragma once
// A focusable amount edit drawn as ledger cells, one digit per cell, with
// an underline caret; digits are typed into the caret's cell. The input
// method is off so keys arrive as plain characters.
#include "controls/LedgerCells.h"

#include <QColor>
#include <QFont>
#include <QWidget>

// A forward declaration is enough here because the class holds only a pointer to the timer.
class QTimer;

class TkvtCurrencyEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TkvtCurrencyEdit(QWidget *parent = nullptr);

    double Value() const { return m_cells.Value(); }
    void SetValue(double value); // raises no event
    int DigitalNumber() const { return m_cells.DigitalNumber; }
    void SetDigitalNumber(int v);
    int DecimalNumber() const { return m_cells.DecimalNumber; }
    void SetDecimalNumber(int v);
    int MaxLength() const { return m_cells.MaxLength; }
    void SetMaxLength(int v); // 0 to 18
    int CellWidth() const { return m_cellWidth; }
    void SetCellWidth(int v);
    QString CurrencySymbol() const { return m_cells.CurrencySymbol; }
    void SetCurrencySymbol(const QString &v);
    bool CurrencySymbolAligned() const { return m_cells.CurrencySymbolAligned; }
    void SetCurrencySymbolAligned(bool v);
    bool ZeroEmpty() const { return m_cells.ZeroEmpty; }
    void SetZeroEmpty(bool v);
    bool ShowNegativeSign() const { return m_cells.ShowNegativeSign; }
    void SetShowNegativeSign(bool v);
    bool ShowNegativeColor() const { return m_showNegativeColor; }
    void SetShowNegativeColor(bool v);
    QColor NegativeColor() const { return m_negativeColor; }
    void SetNegativeColor(const QColor &v);
    bool ShowNegativeFont() const { return m_showNegativeFont; }
    void SetShowNegativeFont(bool v);
    QFont NegativeFont() const { return m_negativeFont; }
    void SetNegativeFont(const QFont &v);
    QColor FocusedColor() const { return m_focusedColor; }
    void SetFocusedColor(const QColor &v);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &v);
    QColor GridLineColor() const { return m_gridLineColor; }
    void SetGridLineColor(const QColor &v);
    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int v);
    QColor DecimalSeparatorColor() const { return m_decimalSeparatorColor; }
    void SetDecimalSeparatorColor(const QColor &v);
    QColor KilobitSeparatorColor() const { return m_kilobitSeparatorColor; }
    void SetKilobitSeparatorColor(const QColor &v);
    Qt::Alignment TextLayout() const { return m_textLayout; }
    void SetTextLayout(Qt::Alignment v);
    bool ReadOnly() const { return m_cells.ReadOnly; }
    // Stores the flag without calling update(), so this alone schedules no repaint.
    void SetReadOnly(bool v) { m_cells.ReadOnly = v; }
    bool MoveOutAllowed() const { return m_moveOutAllowed; }
    void SetMoveOutAllowed(bool v) { m_moveOutAllowed = v; }

    // Hands out a reference to the live cells, not a snapshot: it follows later edits and must not
    // be used after the widget is gone.
    const TLedgerCells &Cells() const { return m_cells; }
    int CaretCell() const { return m_cells.CaretCell(); }
    // A fixed hint that does not follow the number or width of the cells; it equals the size the
    // header and label give themselves.
    QSize sizeHint() const override { return QSize(121, 25); }

signals:
    void BeforeChange(TkvtCurrencyEdit *sender);
    void Changed(TkvtCurrencyEdit *sender);
    // Despite its name, shift carries the whole set of keyboard modifiers, so test it for the
    // single flag you need.
    void MoveOut(TkvtCurrencyEdit *sender, int key, Qt::KeyboardModifiers shift);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Qt calls this for Tab and Shift+Tab before keyPressEvent(); returning false lets the key go
    // on to keyPressEvent().
    bool focusNextPrevChild(bool next) override;
    virtual void DoBeforeChange();
    virtual void DoChange();
    virtual void DoMoveOut(int key, Qt::KeyboardModifiers shift);
    // Pasting writes the parsed clipboard number (not when read-only).
    virtual void PasteValue(double value);
    // Protected so that subclasses can reach the cells; writing to them directly bypasses the
    // setters above.
    TLedgerCells m_cells;

private:
    TLedgerCells::Geometry CellGeometry() const;
    bool HandleNavigation(QKeyEvent *event);

    int m_cellWidth = -1;
    bool m_showNegativeColor = false;
    QColor m_negativeColor = Qt::red;
    bool m_showNegativeFont = false;
    QFont m_negativeFont;
    QColor m_focusedColor = Qt::yellow;
    // Has no initialiser here, so it is an invalid QColor until something assigns it.
    QColor m_color;
    QColor m_gridLineColor = QColor(0xC0, 0xC0, 0xC0);
    int m_gridLineWidth = 1;
    QColor m_decimalSeparatorColor = Qt::red;
    QColor m_kilobitSeparatorColor = Qt::black;
    Qt::Alignment m_textLayout = Qt::AlignVCenter;
    bool m_moveOutAllowed = false;
    bool m_caretShown = false;
    QTimer *m_blink = nullptr;
};
