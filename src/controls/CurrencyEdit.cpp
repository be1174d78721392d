/*
 * Shows an amount in ruled cells, one character to a cell, and lets the user edit it there. The
 * value, the caret cell and the editing rules sit in m_cells; this widget turns keys, clicks and
 * focus changes into calls on it and paints the result. Changes come back through two callbacks,
 * which become the BeforeChange and Changed signals. Keys that do not move the caret are offered
 * to the surroundings by MoveOut, if m_moveOutAllowed is set. The blink timer runs only between
 * gaining and losing the focus.
 */
#include "controls/CurrencyEdit.h"

#include "controls/CurrencyLabel.h"
#include "core/ui/Clipboard.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

TkvtCurrencyEdit::TkvtCurrencyEdit(QWidget *parent) : QWidget(parent)
{
    // Keys are to arrive as plain key events, not through an input method's composition.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFocusPolicy(Qt::StrongFocus);
    m_color = palette().color(QPalette::Base);
    m_cells.SetCaretCell(m_cells.UnitsCell());
    m_cells.OnBeforeChange = [this] { DoBeforeChange(); };
    m_cells.OnChange = [this] {
        // This only schedules the painting, so handlers of Changed normally run before the new
        // amount is drawn.
        update();
        DoChange();
    };
    m_blink = new QTimer(this);
    m_blink->setInterval(500);
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_caretShown = !m_caretShown;
        update();
    });
    resize(121, 25);
}

void TkvtCurrencyEdit::SetValue(double value)
{
    m_cells.SetValue(value);
    // Repaints here itself and so does not depend on the cells reporting the change.
    update();
}

void TkvtCurrencyEdit::SetDigitalNumber(int v)
{
    if (m_cells.SetDigitalNumber(v))
        update();
}

void TkvtCurrencyEdit::SetDecimalNumber(int v)
{
    if (m_cells.SetDecimalNumber(v))
        update();
}

void TkvtCurrencyEdit::SetMaxLength(int v)
{
    // A limit outside 0 to 18 is ignored and the earlier one stays.
    if (v >= 0 && v <= 18)
        m_cells.MaxLength = v;
}

// Makes one setter that stores the value unchecked and repaints: the first use below becomes
// SetCellWidth(int), writing m_cellWidth. Some targets are fields of m_cells, others belong to the
// widget.
#define CS_EDIT_SETTER(Name, target, Type)                                                                   \
    void TkvtCurrencyEdit::Set##Name(Type v)                                                                 \
    {                                                                                                        \
        target = v;                                                                                          \
        update();                                                                                            \
    }
CS_EDIT_SETTER(CellWidth, m_cellWidth, int)
CS_EDIT_SETTER(CurrencySymbol, m_cells.CurrencySymbol, const QString &)
CS_EDIT_SETTER(CurrencySymbolAligned, m_cells.CurrencySymbolAligned, bool)
CS_EDIT_SETTER(ZeroEmpty, m_cells.ZeroEmpty, bool)
CS_EDIT_SETTER(ShowNegativeSign, m_cells.ShowNegativeSign, bool)
CS_EDIT_SETTER(ShowNegativeColor, m_showNegativeColor, bool)
CS_EDIT_SETTER(NegativeColor, m_negativeColor, const QColor &)
CS_EDIT_SETTER(ShowNegativeFont, m_showNegativeFont, bool)
CS_EDIT_SETTER(NegativeFont, m_negativeFont, const QFont &)
CS_EDIT_SETTER(FocusedColor, m_focusedColor, const QColor &)
CS_EDIT_SETTER(Color, m_color, const QColor &)
CS_EDIT_SETTER(GridLineColor, m_gridLineColor, const QColor &)
CS_EDIT_SETTER(GridLineWidth, m_gridLineWidth, int)
CS_EDIT_SETTER(DecimalSeparatorColor, m_decimalSeparatorColor, const QColor &)
CS_EDIT_SETTER(KilobitSeparatorColor, m_kilobitSeparatorColor, const QColor &)
CS_EDIT_SETTER(TextLayout, m_textLayout, Qt::Alignment)
#undef CS_EDIT_SETTER

TLedgerCells::Geometry TkvtCurrencyEdit::CellGeometry() const
{
    // Worked out from the current width on each call, so painting and mouse hits use the same
    // cells after a resize.
    return TLedgerCells::CellGeometry(width(), m_cells.DigitalNumber, m_gridLineWidth, m_cellWidth);
}

void TkvtCurrencyEdit::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const TLedgerCells::Geometry g = CellGeometry();
    // d is the number of cells before the decimals: 12 cells with 2 decimals give 10.
    const int n = m_cells.DigitalNumber, d = n - m_cells.DecimalNumber, w = m_gridLineWidth;
    const bool negative = m_cells.Negative();
    // The focus colour wins over the negative colour, and that over the normal one.
    const QColor back = hasFocus()                          ? m_focusedColor
                        : (negative && m_showNegativeColor) ? m_negativeColor
                                                            : m_color;
    p.fillRect(rect(), back);
    // Draws the lines between cells, none at the outer edges. Cell i starts at (g.c + w) * i + g.r
    // and its line lies just left of it: with c 10, w 1 and r 3, cell 1 starts at 14 and the line
    // is at 13.
    for (int i = 1; i < n; ++i)
        p.fillRect(
            QRect((g.c + w) * i + g.r - w, 0, w, height()),
            LedgerSeparatorColor(i, d, m_decimalSeparatorColor, m_kilobitSeparatorColor, m_gridLineColor));
    p.setFont(negative && m_showNegativeFont ? m_negativeFont : font());
    p.setPen(palette().color(QPalette::Text));
    const QVector<QString> cells = m_cells.Cells(hasFocus());
    for (int i = 0; i < n; ++i) {
        if (cells[i].isEmpty())
            continue;
        const QRect cell(g.Left(i), 0, g.Right(i) - g.Left(i), height());
        p.drawText(cell, int(m_textLayout) | Qt::AlignHCenter, cells[i]);
    }
    if (hasFocus() && m_caretShown) {
        const QFontMetrics fm(p.font());
        const int caretWidth = fm.horizontalAdvance(QLatin1Char('0')) + 2;
        const int h = fm.height();
        // o is the top of the text line under the chosen vertical layout, so h + o lies just below
        // the characters.
        int o = m_textLayout & Qt::AlignTop      ? 0
                : m_textLayout & Qt::AlignBottom ? height() - h
                                                 : (height() - h) / 2 + 1;
        int y = h + o;
        // Keeps both rows of the caret bar visible. At height 25 and font height 15, centred text
        // gives o 6 and y 21, which fits; bottom-aligned text gives y 25, pulled back to 23.
        if (y + 1 >= height())
            y = height() - 2;
        // Centres the bar in its cell: with c 10, w 1, r 3 and a bar 8 wide, cell 2 gives 1 + 22 +
        // 3 = 26.
        const int x = (g.c - caretWidth) / 2 + (g.c + w) * m_cells.CaretCell() + g.r;
        p.fillRect(QRect(x, y, caretWidth, 2), palette().color(QPalette::Text));
    }
}

void TkvtCurrencyEdit::DoBeforeChange()
{
    emit BeforeChange(this);
}

void TkvtCurrencyEdit::DoChange()
{
    emit Changed(this);
}

void TkvtCurrencyEdit::DoMoveOut(int key, Qt::KeyboardModifiers shift)
{
    if (m_moveOutAllowed)
        emit MoveOut(this, key, shift);
}

void TkvtCurrencyEdit::PasteValue(double value)
{
    // Tested ahead of SetValue, so pasting leaves a read-only amount as it was.
    if (m_cells.ReadOnly)
        return;
    SetValue(value);
}

// Qt turns Tab into a focus change before keyPressEvent sees it, so MoveOut is sent from here with
// the matching key; the normal focus change still follows.
bool TkvtCurrencyEdit::focusNextPrevChild(bool next)
{
    if (m_moveOutAllowed)
        DoMoveOut(next ? Qt::Key_Tab : Qt::Key_Backtab, next ? Qt::NoModifier : Qt::ShiftModifier);
    return QWidget::focusNextPrevChild(next);
}

// Answers true for a navigation key even if the caret stayed put, so that keyPressEvent stops
// there. A caret move the cells refuse becomes a MoveOut, as do Enter, Space, Up and Down, which
// have no use within the cells.
bool TkvtCurrencyEdit::HandleNavigation(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    bool moved = true;
    switch (event->key()) {
    case Qt::Key_End:
        m_cells.End();
        break;
    case Qt::Key_Home:
        m_cells.Home();
        break;
    case Qt::Key_Left:
        moved = m_cells.Left(ctrl);
        break;
    case Qt::Key_Right:
        moved = m_cells.Right(ctrl);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Up:
    case Qt::Key_Down:
        moved = false;
        break;
    default:
        return false;
    }
    if (!moved)
        DoMoveOut(event->key(), event->modifiers());
    // Starts the caret visible, so that it can be followed while keys are pressed.
    m_caretShown = true;
    update();
    return true;
}

void TkvtCurrencyEdit::keyPressEvent(QKeyEvent *event)
{
    // Copy and paste are tested before the single keys, and both also send MoveOut once done.
    if (event->matches(QKeySequence::Copy)) {
        // 17 significant digits are enough to read back the same double.
        SetClipboardText(QString::number(Value(), 'g', 17));
        DoMoveOut(event->key(), event->modifiers());
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteValue(TLedgerCells::ParseMoneyText(GetClipboardText()));
        update();
        DoMoveOut(event->key(), event->modifiers());
        return;
    }
    if (HandleNavigation(event))
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const QString text = event->text();
    bool handled = true;
    switch (event->key()) {
    case Qt::Key_Backspace:
        m_cells.Backspace();
        break;
    case Qt::Key_Delete:
        m_cells.DeleteKey(ctrl);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // On many keyboards plus is Shift with the equals key and may arrive as either code; a
        // bare equals sign is passed on as MoveOut.
        if (event->key() == Qt::Key_Plus || (event->modifiers() & Qt::ShiftModifier))
            m_cells.Plus();
        else
            DoMoveOut(event->key(), event->modifiers());
        break;
    case Qt::Key_Minus:
        // Minus does both: it acts on the cells and is then reported outside as well.
        m_cells.Minus();
        DoMoveOut(event->key(), event->modifiers());
        break;
    case Qt::Key_Period:
        m_cells.DecimalKey();
        break;
    default:
        // A digit the cells refuse counts as unhandled and goes to QWidget, which leaves it to the
        // parent.
        handled = text.size() == 1 && text[0].isDigit() && m_cells.TypeDigit(text[0]);
        break;
    }
    if (!handled) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_caretShown = true;
    update();
}

void TkvtCurrencyEdit::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Read before setFocus, after which it would be true; ClickCell is told the state from before.
    const bool focused = hasFocus();
    if (!focused) {
        setFocus(Qt::MouseFocusReason);
        m_cells.SetCaretCell(m_cells.UnitsCell());
    }
    m_cells.ClickCell(TLedgerCells::CellAt(CellGeometry(), m_cells.DigitalNumber, int(event->position().x())),
                      focused);
    m_caretShown = true;
    update();
}

void TkvtCurrencyEdit::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Focus by keyboard or program starts at the units cell; for a mouse click mousePressEvent
    // places the caret.
    if (event->reason() != Qt::MouseFocusReason)
        m_cells.SetCaretCell(m_cells.UnitsCell());
    m_caretShown = true;
    m_blink->start();
    update();
}

void TkvtCurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Without this an edit that has lost the focus would go on repainting twice a second.
    m_blink->stop();
    m_caretShown = false;
    update();
}
