#pragma once
// The head of a ledger column: the cells with the unit name of each digit
// position (千 百 十 万 千 百 十 元 | 角 分 with the defaults).
#include <QColor>
#include <QStringList>
#include <QWidget>

class TkvtCurrencyLabel : public QWidget
{
    Q_OBJECT
public:
    enum TBorderStyle { bsNone, bsSingle };
    explicit TkvtCurrencyLabel(QWidget *parent = nullptr);

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle v);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool v);
    int CellWidth() const { return m_cellWidth; }
    void SetCellWidth(int v);
    int DigitalNumber() const { return m_digitalNumber; }
    void SetDigitalNumber(int v); // ignored below DecimalNumber
    int DecimalNumber() const { return m_decimalNumber; }
    void SetDecimalNumber(int v); // 0 to DigitalNumber
    QStringList DigitalSymbols() const { return m_digitalSymbols; }
    void SetDigitalSymbols(const QStringList &v);
    QStringList DecimalSymbols() const { return m_decimalSymbols; }
    void SetDecimalSymbols(const QStringList &v);
    QColor GridLineColor() const { return m_gridLineColor; }
    void SetGridLineColor(const QColor &v);
    int GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(int v);
    QColor DecimalSeparatorColor() const { return m_decimalSeparatorColor; }
    void SetDecimalSeparatorColor(const QColor &v);
    QColor KilobitSeparatorColor() const { return m_kilobitSeparatorColor; }
    void SetKilobitSeparatorColor(const QColor &v);
    Qt::Alignment TextLayout() const { return m_textLayout; } // AlignTop, AlignVCenter or AlignBottom
    void SetTextLayout(Qt::Alignment v);
    int BorderWidth() const;
    // The symbol shown in each cell, left to right.
    QStringList CellSymbols() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TBorderStyle m_borderStyle = bsSingle;
    bool m_ctl3D = true;
    int m_cellWidth = -1;
    int m_digitalNumber = 10;
    int m_decimalNumber = 2;
    QStringList m_digitalSymbols, m_decimalSymbols;
    QColor m_gridLineColor = QColor(0xC0, 0xC0, 0xC0);
    int m_gridLineWidth = 1;
    QColor m_decimalSeparatorColor = Qt::red;
    QColor m_kilobitSeparatorColor = Qt::black;
    Qt::Alignment m_textLayout = Qt::AlignVCenter;
};

// The colour of the separator line before cell i (1..N-1) of a ledger.
QColor LedgerSeparatorColor(int i, int firstDecimalCell, const QColor &decimal, const QColor &kilobit,
                            const QColor &grid);
