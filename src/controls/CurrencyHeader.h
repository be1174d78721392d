/*
 * Declares a caption widget that keeps its text, line flag and line colour as plain fields, which
 * the setters change and paintEvent() reads.
 */
#pragma once
// A centred caption over ledger columns, optionally underlined.
#include <QColor>
#include <QWidget>

class TkvtCurrencyHeader : public QWidget
{
    Q_OBJECT
public:
    explicit TkvtCurrencyHeader(QWidget *parent = nullptr);
    QString Text() const { return m_text; }
    void SetText(const QString &text);
    bool ShowLine() const { return m_showLine; }
    void SetShowLine(bool v);
    QColor LineColor() const { return m_lineColor; }
    void SetLineColor(const QColor &v);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_showLine = false;
    QColor m_lineColor = Qt::black;
};
