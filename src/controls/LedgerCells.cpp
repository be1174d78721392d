/*
 * Holds the amount as magnitude and sign but edits it as text. A key handler takes DisplayText,
 * turns the caret cell into a text index, changes a character and hands the text to
 * ChangeFromText, which parses it and lets ChangeValue store it and raise the events. The decimal
 * point occupies no cell, so K() is 1 when there are decimals and corrects the index sums. Cells
 * turns the stored value back into cell contents. The examples below use 10 cells with 2 decimals,
 * so the units are in cell 7.
 */
#include "controls/LedgerCells.h"

#include "core/util/StrUtils.h"

#include <cmath>

TLedgerCells::Geometry TLedgerCells::CellGeometry(int availableWidth, int cells, int lineWidth, int cellWidth)
{
    Geometry g;
    g.w = lineWidth;
    if (cells <= 0)
        return g;
    if (cellWidth >= 0) {
        g.c = cellWidth;
        g.r = 0;
        return g;
    }
    // A width of 205 with 10 cells and 1-pixel lines leaves 196: cells are 19 wide and cell 0
    // takes the 6 left over. Too little room gives width 0, not a negative one.
    const int room = availableWidth - (cells - 1) * lineWidth;
    g.c = std::max(room / cells, 0);
    g.r = std::max(room - cells * g.c, 0);
    return g;
}

int TLedgerCells::CellAt(const Geometry &g, int cells, int x)
{
    for (int i = 0; i < cells; ++i) {
        const int left = (g.c + g.w) * i + g.r;
        if ((i == 0 && x >= 0 && x <= g.c + g.r - 1) || (x >= left && x <= left + g.c - 1))
            return i;
    }
    return -1;
}

bool TLedgerCells::SetDigitalNumber(int n)
{
    // At least one cell must remain for the units. Going from 10 and 2 to 2 and 0 therefore needs
    // the decimals set first.
    if (n < DecimalNumber || n > 18 || n == DecimalNumber)
        return false;
    DigitalNumber = n;
    return true;
}

bool TLedgerCells::SetDecimalNumber(int d)
{
    if (d < 0 || d > DigitalNumber - 1)
        return false;
    DecimalNumber = d;
    return true;
}

QString TLedgerCells::NumberMask() const
{
    return DecimalNumber > 0 ? QStringLiteral("0.") + QString(DecimalNumber, QLatin1Char('0'))
                             : QStringLiteral("0");
}

QString TLedgerCells::DisplayText() const
{
    return QString::number(m_magnitude, 'f', DecimalNumber);
}

int TLedgerCells::FirstCell() const
{
    // 1234.50 has 7 characters, so it starts at 1 + 10 - 7 = cell 4.
    return K() + DigitalNumber - int(DisplayText().size());
}

void TLedgerCells::SetValue(double value)
{
    m_magnitude = std::fabs(value);
    m_sign = value >= 0 ? 1 : -1;
    // One cell left of the first digit is still a valid caret place, for typing in front of the
    // number.
    if (m_caret < FirstCell() - 1)
        m_caret = UnitsCell();
    m_beforeFired = false;
}

void TLedgerCells::ChangeValue(double value)
{
    if (!m_beforeFired) {
        // Set before the call, so that an edit made inside the callback does not raise it again.
        m_beforeFired = true;
        if (OnBeforeChange)
            OnBeforeChange();
    }
    m_magnitude = std::fabs(value);
    // Zero, even -0.0, counts as positive, so deleting the last digit of a negative amount drops
    // its sign.
    m_sign = value >= 0 ? 1 : -1;
    if (OnChange)
        OnChange();
}

void TLedgerCells::ChangeFromText(QString text)
{
    if (text.isEmpty() || text == QLatin1String("."))
        text = QStringLiteral("0");
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    ChangeValue(m_sign * text.toDouble());
}

QVector<QString> TLedgerCells::Cells(bool focused) const
{
    const int n = DigitalNumber, d = DecimalNumber, k = K();
    QVector<QString> cells(n);
    if (ZeroEmpty && m_magnitude == 0 && !focused)
        return cells;
    QString t = DisplayText();
    if (m_sign < 0 && ShowNegativeSign)
        t.prepend(QLatin1Char('-'));
    int l = int(t.size());
    const bool hasSymbol = !CurrencySymbol.isEmpty();
    // The symbol needs a cell of its own. 12345678.00 has 11 characters and leaves none, so it
    // shows as the symbol and nine asterisks; without a symbol it fits exactly.
    if (hasSymbol && k + n - l < 1) {
        t = QString(n - d - 1, QLatin1Char('*')) + (k ? QStringLiteral(".") : QString()) +
            QString(d, QLatin1Char('*'));
        l = n + k - 1;
    } else if (!hasSymbol && k + n - l < 0) {
        t = QString(n - d, QLatin1Char('*')) + (k ? QStringLiteral(".") : QString()) +
            QString(d, QLatin1Char('*'));
        l = n + k;
    }
    if (hasSymbol) {
        const int at = (CurrencySymbolAligned || k + n == l + 1) ? 0 : k + n - l - 1;
        if (at >= 0 && at < n)
            cells[at] = CurrencySymbol;
    }
    for (int i = 1; i <= l - d - k; ++i) {
        const int cell = k + n + i - l - 1;
        if (cell >= 0 && cell < n)
            cells[cell] = t.mid(i - 1, 1);
    }
    for (int i = 1; i <= d; ++i) {
        const int cell = n + i - d - 1;
        cells[cell] = t.mid(l + i - d - 1, 1);
    }
    return cells;
}

bool TLedgerCells::TypeDigit(QChar digit)
{
    if (ReadOnly || !digit.isDigit() || digit.unicode() > '9')
        return false;
    QString t0 = DisplayText();
    const int l0 = int(t0.size()), n = DigitalNumber, d = DecimalNumber, k = K();
    if (l0 - d - k >= MaxLength)
        return false;
    // With 1234.50 and the caret at 7, p is 5 and typing 6 gives 12346.50. At cell 8 the digit
    // goes in before the first decimal, and the surplus last decimal is cut below.
    const int p = std::clamp(m_caret + l0 - n - k + 2, 1, l0 + 1);
    t0.insert(p - 1, digit);
    const int dot = int(t0.indexOf(QLatin1Char('.')));
    if (d > 0 && dot >= 0 && t0.size() - dot - 1 > d)
        t0.chop(1);
    const int decimalStart = n - d;
    if (m_caret >= decimalStart && m_caret < n - 1)
        ++m_caret;
    ChangeFromText(t0);
    return true;
}

bool TLedgerCells::Backspace()
{
    if (ReadOnly)
        return false;
    QString t0 = DisplayText();
    const int l0 = int(t0.size()), n = DigitalNumber, d = DecimalNumber, k = K();
    const int decimalStart = n - d;
    if (m_caret < decimalStart) {
        // f is the first digit's cell. The digit left of the caret goes, or the caret's own if it
        // is the first; the right-aligned text then starts one cell later and the caret follows.
        const int f = n - (l0 - k);
        if (f < m_caret) {
            t0.remove(m_caret - 1 - f, 1);
        } else if (f == m_caret) {
            t0.remove(0, 1);
            if (m_caret != UnitsCell())
                ++m_caret;
        }
    } else {
        const int first = l0 - d; // index of the first decimal digit
        if (m_caret > decimalStart) {
            t0.remove(first + m_caret - 1 - decimalStart, 1);
            --m_caret;
        } else {
            t0.remove(first, 1);
        }
    }
    ChangeFromText(t0);
    return true;
}

bool TLedgerCells::DeleteKey(bool ctrl)
{
    if (ReadOnly)
        return false;
    if (ctrl) {
        m_caret = UnitsCell();
        ChangeValue(0);
        return true;
    }
    QString t0 = DisplayText();
    const int l0 = int(t0.size()), n = DigitalNumber, d = DecimalNumber, k = K();
    const int decimalStart = n - d;
    if (m_caret < decimalStart) {
        const int f = n - (l0 - k);
        if (m_caret >= f) {
            t0.remove(m_caret - f, 1);
            // The digits to the left move right into the gap, so the caret steps on to the digit
            // that followed.
            if (m_caret != UnitsCell())
                ++m_caret;
        }
    } else {
        t0.remove(l0 - d + m_caret - decimalStart, 1);
    }
    ChangeFromText(t0);
    return true;
}

bool TLedgerCells::Plus()
{
    if (ReadOnly)
        return false;
    if (m_sign < 0)
        ChangeValue(m_magnitude);
    return true;
}

bool TLedgerCells::Minus()
{
    if (ReadOnly)
        return false;
    ChangeValue(-Value());
    return true;
}

bool TLedgerCells::DecimalKey()
{
    if (DecimalNumber <= 0)
        return false;
    const int decimalStart = DigitalNumber - DecimalNumber;
    // Pressed again among the decimals, the key returns to the units cell.
    m_caret = m_caret < decimalStart ? decimalStart : decimalStart - 1;
    return true;
}

bool TLedgerCells::Home()
{
    // One cell left of the first digit, which is -1 when the digits fill all cells.
    m_caret = DigitalNumber + K() - int(DisplayText().size()) - 1;
    return true;
}

bool TLedgerCells::End()
{
    m_caret = DigitalNumber - 1;
    return true;
}

bool TLedgerCells::Left(bool ctrl)
{
    const int fm1 = DigitalNumber + K() - int(DisplayText().size()) - 1;
    const int dStart = DigitalNumber - DecimalNumber;
    if (m_caret <= fm1)
        return false;
    if (!ctrl) {
        --m_caret;
    } else if (m_caret < dStart) {
        // Ctrl stops at the units of each group of three: from 7, 6 or 5 the caret goes to 4, from
        // 4 to 1, but not beyond fm1.
        m_caret = std::max(m_caret + ((dStart - m_caret - 1) % 3) - 3, fm1);
    } else if (m_caret == dStart) {
        m_caret = dStart - 1;
    } else {
        m_caret = m_caret - 1 - ((m_caret - 1 - dStart) % 3);
    }
    return true;
}

bool TLedgerCells::Right(bool ctrl)
{
    const int n = DigitalNumber, dStart = DigitalNumber - DecimalNumber;
    if (m_caret >= n - 1)
        return false;
    // With Ctrl the stops are the same going right: from 4, 5 or 6 to 7, then to the first
    // decimal.
    if (!ctrl)
        ++m_caret;
    else if (m_caret < dStart - 1)
        m_caret = m_caret + 1 + ((dStart - m_caret + 1) % 3);
    else if (m_caret == dStart - 1)
        m_caret = dStart;
    else
        m_caret = std::min(n - 1, m_caret + 3 - ((m_caret - dStart) % 3));
    m_caret = std::min(m_caret, n - 1);
    return true;
}

void TLedgerCells::ClickCell(int cell, bool focused)
{
    // CellAt answers -1 on a separator, and such a click leaves the caret alone.
    if (cell < 0)
        return;
    const int f = FirstCell();
    m_caret = std::max(cell, focused ? f - 1 : f);
}

double TLedgerCells::ParseMoneyText(const QString &text)
{
    return ParseSignedAmount(text);
}
