#pragma once
// The print preview of a built report: one page at a time, shown whole at
// the window's size, page navigation, print and the export menu of the nine
// formats. Its caption is "打印预览-【title】".
#include "reports/engine/ReportDocument.h"
#include "reports/output/ReportExport.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;
class QMenu;
class TReportPageView;

class TfrmReportPreview : public QDialog
{
    Q_OBJECT
public:
    TfrmReportPreview(const TReportDocument &doc, const QString &title, const TReportExportInfo &info,
                      QWidget *parent = nullptr);
    ~TfrmReportPreview() override;

    static QString CaptionFor(const QString &title); // "打印预览-【%s】"

    int PageCount() const;
    int CurrentPage() const { return m_page; } // 0-based
    void ShowPage(int page);                   // clamped

    // Asks for an export file name (empty: cancelled). Default: a save dialog.
    std::function<QString(TReportExportFormat format, const QString &suggested)> AskExportFile;
    // Readies the printer (false: cancelled). Default: the print dialog.
    std::function<bool(QPrinter &printer)> AskPrinter;
    // Shows a message. Default: a message box.
    std::function<void(const QString &text)> ShowMessage;
    // Says what was done (where an export wrote). Default: a message box.
    std::function<void(const QString &text)> ShowInfo;

    // What the buttons and menu do, callable directly. Image exports run
    // behind the progress dialog, where 取消 stops them.
    bool ExportTo(TReportExportFormat format); // asks for the file
    bool PrintDocument();                      // asks for the printer

    QToolButton *PrintButton() const { return m_print; }
    QToolButton *ExportButton() const { return m_export; }
    QMenu *ExportMenu() const { return m_exportMenu; }
    QLabel *PageLabel() const { return m_pageLabel; }
    TReportPageView *PageView() const { return m_view; }
    QScrollArea *PageArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TReportExportResult ExportImages(TReportExportFormat format, const QString &file);
    void UpdatePageState();
    // The zoom that shows the whole page in the page area.
    void FitPage();

    TReportDocument m_doc;
    QString m_title;
    TReportExportInfo m_info;
    int m_page = 0;
    TReportPageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageLabel = nullptr;
    QToolButton *m_first = nullptr, *m_prev = nullptr, *m_next = nullptr, *m_last = nullptr;
    QToolButton *m_print = nullptr, *m_export = nullptr, *m_close = nullptr;
    QMenu *m_exportMenu = nullptr;
};
