// The preview draws a page at the zoom it shows it at: a large sheet is
// never drawn at its full size first and then scaled down.
#include "reports/engine/ReportTemplate.h"
#include "reports/ui/ReportPageView.h"
#include "reports/ui/TfrmReportPreview.h"

#include "support/Screenshot.h"

#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

TEST(ReportPreviewZoom, ALargeSheetIsDrawnOnlyAtTheZoomShown)
{
    // An A0 sheet: 3,179 x 4,494 pixels at zoom 1.
    TReportPage page;
    page.WidthMm = 841;
    page.HeightMm = 1189;
    page.Width = 841 * kReportUnitsPerMm;
    page.Height = 1189 * kReportUnitsPerMm;
    TReportItem text;
    text.Rect = QRectF(40, 40, 2000, 400);
    text.Text = QStringLiteral("大");
    text.FontSize = 200;
    text.Family = QStringLiteral("WenQuanYi Micro Hei");
    page.Items.append(text);
    TReportDocument doc;
    doc.Pages = {page, page};
    TfrmReportPreview preview(doc, QStringLiteral("大纸"), TReportExportInfo());
    preview.resize(800, 600);
    TReportPageView *view = preview.PageView();
    EXPECT_TRUE(view->RenderedSize().isEmpty()) << "nothing is drawn before it is shown";
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    const QImage shot = Screenshot::save(&preview, QStringLiteral("report_preview_a0"));
    EXPECT_TRUE(Screenshot::notBlank(shot));
    const QSize shown = view->size() - QSize(TReportPageView::Shadow, TReportPageView::Shadow);
    EXPECT_LT(view->Zoom(), 0.5);
    EXPECT_LE(shown.height(), preview.PageArea()->viewport()->height());
    const double dpr = view->devicePixelRatioF();
    EXPECT_NEAR(view->RenderedSize().width(), shown.width() * dpr, 2);
    EXPECT_NEAR(view->RenderedSize().height(), shown.height() * dpr, 2);

    // The next page is drawn at the same zoom.
    preview.ShowPage(1);
    EXPECT_TRUE(view->RenderedSize().isEmpty());
    view->grab();
    EXPECT_NEAR(view->RenderedSize().height(), shown.height() * dpr, 2);
}
