#pragma once
// Shows one built page, drawn by the report renderer at screen size.
#include "reports/engine/ReportDocument.h"

#include <QImage>
#include <QWidget>

class TReportPageView : public QWidget
{
    Q_OBJECT
public:
    explicit TReportPageView(QWidget *parent = nullptr);
    void SetPage(const TReportPage &page);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
