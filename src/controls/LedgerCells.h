#pragma once
// The ledger-style amount: digit cells, the caret cell, typing and keys,
// without any widget. Cells are numbered 0..N-1 from the left; the last d are
// decimals, D = N - d is the first decimal cell and D - 1 the units cell.
#include <QString>
#include <QVector>

#include <functional>

class TLedgerCells
{
public:
    // Geometry of the cells across a width: cell width c, remainder r (cell
    // 0 is c + r wide; cell i >= 1 starts at (c + w) * i + r).
    struct Geometry {
        int c = 0;
        int r = 0;
        int Left(int i) const { return i == 0 ? 0 : (c + w) * i + r; }
        int Right(int i) const { return (c + w) * i + c + r; } // exclusive
        int w = 1;
    };
    static Geometry CellGeometry(int availableWidth, int cells, int lineWidth, int cellWidth = -1);
    // The cell under x, or -1 on a separator.
    static int CellAt(const Geometry &g, int cells, int x);

    // Settings (the edit's published values).
    int DigitalNumber = 10;
    int DecimalNumber = 2;
    int MaxLength = 18;
    QString CurrencySymbol = QStringLiteral("￥");
    bool CurrencySymbolAligned = false;
    bool ZeroEmpty = true;
    bool ShowNegativeSign = true;
    bool ReadOnly = false;

    // Checked setters of the two counts (false: refused).
    bool SetDigitalNumber(int n);
    bool SetDecimalNumber(int d);

    double Value() const { return m_sign * m_magnitude; }
    bool Negative() const { return m_sign < 0; }
    // Assigning a value raises no event.
    void SetValue(double value);
    int CaretCell() const { return m_caret; }
    void SetCaretCell(int cell) { m_caret = cell; }
    int UnitsCell() const { return DigitalNumber - DecimalNumber - 1; }
    QString NumberMask() const;
    // The magnitude with DecimalNumber decimals, no separators.
    QString DisplayText() const;

    // What each cell shows (empty: nothing).
    QVector<QString> Cells(bool focused) const;

    // User edits; each answers whether it was handled.
    bool TypeDigit(QChar digit);
    bool Backspace();
    bool DeleteKey(bool ctrl);
    bool Plus();
    bool Minus();
    bool DecimalKey();
    // Caret keys; false when the caret cannot move (a move-out key).
    bool Home();
    bool End();
    bool Left(bool ctrl);
    bool Right(bool ctrl);
    // Clicking a cell; focused: the caret may go one cell left of the first character.
    void ClickCell(int cell, bool focused);

    // Pasted text: commas dropped, "(…)" negative, 0 when not a number.
    static double ParseMoneyText(const QString &text);

    // Raised by user edits: before the first change after each SetValue, then after every change.
    std::function<void()> OnBeforeChange;
    std::function<void()> OnChange;

private:
    void ChangeValue(double value);
    void ChangeFromText(QString text);
    int K() const { return DecimalNumber > 0 ? 1 : 0; }
    int FirstCell() const; // cell of the first character of DisplayText

    double m_magnitude = 0;
    int m_sign = 1;
    int m_caret = 7;
    bool m_beforeFired = false;
};
