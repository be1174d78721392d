#pragma once
// Base of the list views that show a large model one page at a time: the
// data API cuts the page and answers the total; the view shows the paging
// bar (first, previous, page number, next, last, all, rows per page) and the
// text "(%d-%d) 共 %d 条, %d 页". The page query runs on the GUI thread.
// Copy, edit, delete and export wait for a listed row of the page.
#include "shell/baseforms/GridFormBase.h"

#include <memory>

class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
class TPagesToolsBarApi;
class TXLShelper;

class Tfrmbasepview : public TGridFormBase
{
    Q_OBJECT
public:
    explicit Tfrmbasepview(QWidget *parent = nullptr);
    ~Tfrmbasepview() override;

    QWidget *pnlmainbtm;
    QLabel *lblPrePageNum;
    QComboBox *cbbPrePageNum;
    QLabel *lblPageNumInfo;
    QToolButton *btnFirst, *btnPrior, *btnNext, *btnLast, *btnAll;
    QSpinBox *edtnum;

    bool GoToFirst = false;
    std::unique_ptr<TQMemTable> PageData;

    // The page request, set by BuildQuery.
    QString ModelName;
    QString PageModel;
    QString QueryWhere;
    QString QueryFields;
    QString KeyField = QStringLiteral("id");
    int OrderType = 0;
    QString CustomViewSql;

    int PageIndex = 1;
    int PageCount = 1;
    int TotalRows = 0;
    int PageSize = 1000;
    bool ShowAll = false;
    bool PagingActive = false;
    bool CustomBind = false;
    qint64 RememberedId = 0;
    std::unique_ptr<TPagesToolsBarApi> Pager;
    std::unique_ptr<TXLShelper> Workbook;

    void Refresh();
    bool DeleteChecked();
    bool GetCheckedIds(QString &idWhere, QString &keyWhere);

    enum TNavButton { NavFirst, NavPrior, NavNext, NavLast, NavAll };
    void Navigate(TNavButton button);
    // Rows per page from the combo box: its number, 20 when it is none.
    int ComboPageSize() const;

protected:
    virtual void GridDblClick() {}
    virtual void BuildQuery() {}
    virtual void PrepareQuery() {}
    virtual void RowChanged() {}
    virtual void RefreshView(int code, int param) {}
    virtual void BindPage() {}
    virtual void AfterPageQuery() {}
    virtual void DoNew() {}
    virtual void DoEdit() {}
    virtual void DoDelete() {}
    virtual void DoImport() {}
    virtual void DoExport() {}
    virtual void DoPrint() {}
    virtual void DoSelectPrint() {}
    virtual void DoCopy() {}
    virtual void InitView() {}

    void FormCreate() override;
    void WMViewCommand(int code, int param) override { RefreshView(code, param); }
    void OnGridDoubleClick() override;
    void OnGridSelectionChanged() override { RowChanged(); }
    void OnCellParams(TCellParams &params) override;

private:
    void RegisterActions();
    void RowsPerPageChanged();
    void PageNumberTyped();
    void RefreshQuietly();
};
