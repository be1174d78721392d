#pragma once
// The report designer, opened modally on one stored template with the
// caption "设计报表-【title】": the palette and the field tree on the left,
// the page in the middle, the properties on the right. 保存 (Ctrl+S) stores
// the template through the report service into the row it was opened on;
// 预览 lays it out with the data sources of the call.
#include "reports/designer/DesignDocument.h"
#include "reports/engine/ReportDocument.h"

#include <QDialog>
#include <QVector>

#include <functional>

class QAction;
class QLabel;
class QToolButton;
class TDesignCanvas;
class TDesignFieldTree;
class TDesignPropertyPanel;
struct TReportData;

class TfrmReportDesigner : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReportDesigner(QWidget *parent = nullptr);
    ~TfrmReportDesigner() override;

    // Reads the template row, lays out its timetable and offers the
    // service's data sources. False with the reason shown.
    bool LoadTemplate(int templateId);
    bool Save();
    bool Preview();
    void Copy();
    void Paste();
    void DeleteSelection();
    bool JoinSelectedCells();
    bool SplitSelectedCell();

    TDesignDocument *Document() const { return m_doc; }
    TDesignCanvas *Canvas() const { return m_canvas; }
    TDesignFieldTree *FieldTree() const { return m_fields; }
    TDesignPropertyPanel *Properties() const { return m_panel; }
    QToolButton *PaletteButton(TDesignTool tool) const;
    QToolButton *SaveButton() const { return m_saveButton; }
    QLabel *WarningLabel() const { return m_warning; }
    int TemplateId() const { return m_templateId; }

    // Shows a built preview. Default: the preview window, modally.
    std::function<void(const TReportDocument &doc, const QString &title)> ShowPreview;

    // "是否保存对报表模板的修改?"
    static QString AskSaveText();

public slots:
    void reject() override;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildUi();
    bool ConfirmClose();
    void FillData(TReportData &data) const;
    void UpdateActions();

    TDesignDocument *m_doc;
    TDesignCanvas *m_canvas = nullptr;
    TDesignFieldTree *m_fields = nullptr;
    TDesignPropertyPanel *m_panel = nullptr;
    QLabel *m_warning = nullptr;
    QToolButton *m_saveButton = nullptr;
    QVector<QToolButton *> m_palette;
    QAction *m_undo = nullptr, *m_redo = nullptr;
    QVector<TReportObject> m_clipboard;
    int m_templateId = 0;
    bool m_closing = false;
};
