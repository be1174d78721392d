/*
 * Loads one page of a model, shows it in the grid and keeps the paging bar in step. The buttons,
 * the page number and the rows-per-page box change PageIndex, PageSize or ShowAll, and Refresh
 * then queries with these values and the fields BuildQuery sets. The rows arrive in PageData and
 * are copied into MainData, or a derived view binds them itself when CustomBind is set.
 * PagingActive tells a user's change from one made by the code: while it is false, the handlers of
 * the two inputs return at once.
 */
#include "shell/baseforms/frmbasepview.h"

#include "controls/grid/DataGrid.h"
#include "core/client/DBClient.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/xls/XLShelper.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/baseforms/FormatInts.h"
#include "shell/baseforms/PagesToolsBarApi.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

namespace
{
// The text is a mere symbol for the arrow buttons, so the hint also serves as the name a screen
// reader speaks.
QToolButton *NavButton(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(GetLangText(hint));
    b->setAccessibleName(GetLangText(hint));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setMinimumSize(28, 26);
    return b;
}
} // namespace

Tfrmbasepview::Tfrmbasepview(QWidget *parent)
    : TGridFormBase(parent, true), PageData(std::make_unique<TQMemTable>()),
      Workbook(std::make_unique<TXLShelper>())
{
    setObjectName(QStringLiteral("frmbasepview"));
    resize(1200, 683);

    // Rows per page, on the right of the filter panel (shown for this base).
    auto *top = new QHBoxLayout(pnlmaintop);
    top->setContentsMargins(8, 0, 8, 0);
    top->addStretch(1);
    auto *pnlMidToolsRgt = new QWidget(pnlmaintop);
    pnlMidToolsRgt->setObjectName(QStringLiteral("pnlMidToolsRgt"));
    auto *rgt = new QHBoxLayout(pnlMidToolsRgt);
    rgt->setContentsMargins(0, 0, 0, 0);
    lblPrePageNum = new QLabel(pnlMidToolsRgt);
    lblPrePageNum->setObjectName(QStringLiteral("lblPrePageNum"));
    cbbPrePageNum = new QComboBox(pnlMidToolsRgt);
    cbbPrePageNum->setObjectName(QStringLiteral("cbbPrePageNum"));
    cbbPrePageNum->setAccessibleName(GetLangText(QStringLiteral("每页显示")));
    cbbPrePageNum->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbbPrePageNum->setMinimumWidth(72);
    cbbPrePageNum->addItems({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("50"),
                             QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("500"),
                             QStringLiteral("1000"), QStringLiteral("2000")});
    lblPrePageNum->setBuddy(cbbPrePageNum);
    rgt->addWidget(lblPrePageNum);
    rgt->addWidget(cbbPrePageNum);
    top->addWidget(pnlMidToolsRgt);
    pnlmaintop->setVisible(true);

    // The paging bar under the grid.
    pnlmainbtm = new QWidget(pnlmain);
    pnlmainbtm->setObjectName(QStringLiteral("pnlmainbtm"));
    pnlmainbtm->setFixedHeight(36);
    auto *btm = new QHBoxLayout(pnlmainbtm);
    btm->setContentsMargins(8, 0, 8, 0);
    btm->addStretch(1);
    lblPageNumInfo = new QLabel(pnlmainbtm);
    lblPageNumInfo->setObjectName(QStringLiteral("lblPageNumInfo"));
    btm->addWidget(lblPageNumInfo);
    btnFirst =
        NavButton(pnlmainbtm, QStringLiteral("btnFirst"), QStringLiteral("|◀"), QStringLiteral("第一页"));
    btnPrior =
        NavButton(pnlmainbtm, QStringLiteral("btnPrior"), QStringLiteral("◀"), QStringLiteral("上一页"));
    edtnum = new QSpinBox(pnlmainbtm);
    edtnum->setObjectName(QStringLiteral("edtnum"));
    edtnum->setAccessibleName(GetLangText(QStringLiteral("页码")));
    // Without tracking, valueChanged waits until the entry is finished; typing 12 would otherwise
    // ask for page 1 first.
    edtnum->setKeyboardTracking(false);
    edtnum->setRange(1, 1);
    edtnum->setMinimumWidth(64);
    btnNext = NavButton(pnlmainbtm, QStringLiteral("btnNext"), QStringLiteral("▶"), QStringLiteral("下一页"));
    btnLast =
        NavButton(pnlmainbtm, QStringLiteral("btnLast"), QStringLiteral("▶|"), QStringLiteral("最后一页"));
    btnAll = NavButton(pnlmainbtm, QStringLiteral("btnAll"), GetLangText(QStringLiteral("所有")),
                       QStringLiteral("所有"));
    for (QWidget *w :
         {static_cast<QWidget *>(btnFirst), static_cast<QWidget *>(btnPrior), static_cast<QWidget *>(edtnum),
          static_cast<QWidget *>(btnNext), static_cast<QWidget *>(btnLast), static_cast<QWidget *>(btnAll)})
        btm->addWidget(w);
    // Relies on the layout of pnlmain being a QVBoxLayout, as the cast is not checked. The bar is
    // appended after what the layout already holds.
    static_cast<QVBoxLayout *>(pnlmain->layout())->addWidget(pnlmainbtm);

    // The pager works on these widgets, so it is made after them.
    Pager = std::make_unique<TPagesToolsBarApi>(btnAll, btnFirst, btnPrior, btnNext, btnLast, edtnum);
    connect(btnFirst, &QToolButton::clicked, this, [this] { Navigate(NavFirst); });
    connect(btnPrior, &QToolButton::clicked, this, [this] { Navigate(NavPrior); });
    connect(btnNext, &QToolButton::clicked, this, [this] { Navigate(NavNext); });
    connect(btnLast, &QToolButton::clicked, this, [this] { Navigate(NavLast); });
    connect(btnAll, &QToolButton::clicked, this, [this] { Navigate(NavAll); });
    // Connected after the items were added, so filling the box calls no handler.
    connect(cbbPrePageNum, &QComboBox::currentTextChanged, this, [this] { RowsPerPageChanged(); });
    connect(edtnum, &QSpinBox::valueChanged, this, [this] { PageNumberTyped(); });
}

Tfrmbasepview::~Tfrmbasepview() = default;

void Tfrmbasepview::FormCreate()
{
    // Index 2 is the entry 50. PagingActive is still false here, so choosing it starts no query
    // before InitView has run.
    cbbPrePageNum->setCurrentIndex(2);
    Pager->SetPage(1);
    PagingActive = true;
    lblPrePageNum->setText(GetLangText(QStringLiteral("每页显示")));
    RegisterActions();
    InitView();
    EnableRowActions();
}

void Tfrmbasepview::RegisterActions()
{
    RegisterAction(QStringLiteral("asnew"), [this] { DoNew(); });
    RegisterAction(QStringLiteral("asedit"), [this] { DoEdit(); });
    RegisterAction(QStringLiteral("ascopy"), [this] { DoCopy(); });
    RegisterAction(QStringLiteral("asdelete"), [this] { DoDelete(); });
    RegisterAction(QStringLiteral("asimport"), [this] { DoImport(); });
    RegisterAction(QStringLiteral("asexport"), [this] { DoExport(); });
    RegisterAction(QStringLiteral("asprint"), [this] { DoPrint(); });
    RegisterAction(QStringLiteral("asselprint"), [this] { DoSelectPrint(); });
    RegisterAction(QStringLiteral("asclose"), [] { CloseActivePage(); });
    RegisterAction(QStringLiteral("asrefresh"), [this] { Refresh(); });
}

int Tfrmbasepview::ComboPageSize() const
{
    bool ok = false;
    const int n = cbbPrePageNum->currentText().trimmed().toInt(&ok);
    // An entry without a number, such as 全部, gives 20, as do 0 and negative numbers.
    return ok && n > 0 ? n : 20;
}

void Tfrmbasepview::Refresh()
{
    EnsureCreated();
    RememberedId = 0;
    // While ShowAll is set, the last PageSize stays, because the box then reads 全部 and has no
    // number to give.
    if (!ShowAll)
        PageSize = ComboPageSize();
    if (PageData->Active()) {
        // MainData still holds the previous page at this point, so its current id can be kept for
        // the search after loading. With GoToFirst set the search is not wanted and the id stays
        // 0.
        if (!GoToFirst && MainData->Active() && MainData->FindField(QStringLiteral("id")))
            RememberedId = CurrentId();
        PageData->EmptyDataSet();
    } else {
        PageData->Open();
    }
    // Sets the model, condition and fields used from here on, so it has to come before the test of
    // QueryFields.
    BuildQuery();

    // Reset first, so a failed query does not leave the figures of the previous one in the paging
    // bar.
    PageCount = 0;
    TotalRows = 0;
    if (!QueryFields.trimmed().isEmpty()) {
        // Adds the tick column with 0, so rows arrive unticked and BuildQuery need not list it.
        const QString fields = QueryFields + QStringLiteral(",0 as checked ");
        // PageModel, when given, is used for reading alone; DeleteChecked still works on
        // ModelName.
        const QString model = PageModel.isEmpty() ? ModelName : PageModel;
        QString msg;
        try {
            DBGetPageData(*PageData, model, KeyField, QueryWhere, CustomViewSql, PageSize, PageIndex, fields,
                          ShowAll, OrderType, msg, TotalRows, PageCount, 0, true);
            // A page past the end (rows deleted meanwhile): the last page instead.
            if (!ShowAll && TotalRows > 0 && PageCount > 0 && PageIndex > PageCount) {
                // With 41 rows left at 20 a page there are 3 pages, so a request for page 4 is
                // repeated for page 3. The lowered PageIndex also feeds the range text and the
                // pager below.
                PageIndex = PageCount;
                DBGetPageData(*PageData, model, KeyField, QueryWhere, CustomViewSql, PageSize, PageIndex,
                              fields, ShowAll, OrderType, msg, TotalRows, PageCount, 0, true);
            }
        } catch (const std::exception &e) {
            // After the message the method goes on, so the grid and the paging bar are brought up
            // to date after a failure too.
            ShowMessageBox(QString::fromUtf8(e.what()), QString(), MB::ICONERROR);
        }
        // Outside the try, so it also runs after a query that failed; it is skipped when there
        // were no fields to ask for.
        if (CustomBind)
            AfterPageQuery();
    }

    if (CustomBind) {
        // The derived view has to fill MainData here, since the rows are counted there below. The
        // search for the remembered row is left to it as well.
        BindPage();
    } else {
        if (PageData->Active()) {
            MatchStructure(*PageData, *MainData);
            MainGridHelper->FillFrom(PageData.get(), MainData.get());
        }
        if (RememberedId > 0)
            LocateId(RememberedId);
        else if (MainData->Active())
            MainData->First();
    }

    int from = 0, to = 0;
    const int rows = MainData->Active() ? MainData->RecordCount() : 0;
    // Without rows the text shows zeros throughout, whatever total the query answered, and
    // MainData is closed.
    if (rows == 0) {
        TotalRows = 0;
        PageCount = 0;
        if (MainData->Active())
            MainData->Close();
    } else if (ShowAll) {
        from = 1;
        to = TotalRows;
    } else {
        // Page 3 at 20 a page starts at (3 - 1) * 20 + 1 = 41. With 5 rows on it the text ends at
        // 45, with a full page at 60.
        from = (PageIndex - 1) * PageSize + 1;
        to = rows < PageSize ? (PageIndex - 1) * PageSize + rows : PageIndex * PageSize;
    }
    lblPageNumInfo->setText(
        FormatInts(GetLangText(QStringLiteral("(%d-%d) 共 %d 条, %d 页")), {from, to, TotalRows, PageCount}));
    Pager->SetTotal(TotalRows);
    Pager->Page = PageIndex;
    Pager->SetPageCount(PageCount);
    Pager->SetPage(PageIndex);
    // When one page can hold the whole total, say 30 rows at 50 a page, the pager is put on page
    // 1. The flag is off meanwhile, so this does not count as a typed number. Its old value is
    // restored rather than true, because RefreshQuietly may have switched it off for the whole
    // refresh.
    if (!ShowAll && ComboPageSize() >= TotalRows) {
        const bool was = PagingActive;
        PagingActive = false;
        Pager->SetPage(1);
        PagingActive = was;
    }

    if (GoToFirst && MainData->Active())
        MainData->First();
    // The wish holds for one refresh; the next one looks for the remembered row again.
    GoToFirst = false;
    MainGridHelper->BindDataSet(MainData.get(), true);
}

void Tfrmbasepview::RefreshQuietly()
{
    // Keeps changes to the inputs during Refresh from starting a further query through their
    // handlers.
    PagingActive = false;
    Refresh();
    PagingActive = true;
}

void Tfrmbasepview::Navigate(TNavButton button)
{
    EnsureCreated();
    // Each button leaves the show-all state; NavAll sets it again below.
    ShowAll = false;
    PageIndex = Pager->Page;
    switch (button) {
    case NavFirst:
        PageIndex = 1;
        break;
    case NavLast:
        PageIndex = PageCount;
        break;
    case NavNext:
        // On the last page there is nothing further to load, so it returns without a query.
        // NavPrior does the same on page 1.
        if (PageIndex + 1 > PageCount) {
            PageIndex = PageCount;
            return;
        }
        ++PageIndex;
        break;
    case NavPrior:
        if (PageIndex - 1 <= 0) {
            PageIndex = 1;
            return;
        }
        --PageIndex;
        break;
    case NavAll: {
        PageIndex = 1;
        PageCount = 1;
        Pager->SetPageCount(1);
        Pager->SetPage(1);
        ShowAll = true;
        // Changing the box would otherwise call RowsPerPageChanged and query once there and again
        // at the end of this method.
        const bool was = PagingActive;
        PagingActive = false;
        const QString all = GetLangText(QStringLiteral("全部"));
        // The entry is added on first use and found again later, so it appears once in the list.
        if (cbbPrePageNum->findText(all) < 0)
            cbbPrePageNum->addItem(all);
        cbbPrePageNum->setCurrentText(all);
        PagingActive = was;
        break;
    }
    }
    if (button != NavAll)
        Pager->SetPage(PageIndex);
    RefreshQuietly();
}

void Tfrmbasepview::RowsPerPageChanged()
{
    if (!PagingActive)
        return;
    ShowAll = cbbPrePageNum->currentText() == GetLangText(QStringLiteral("全部"));
    // An old page number would point at other rows under the new size: page 3 starts at row 41
    // with 20 a page, but at row 101 with 50.
    PageIndex = 1;
    Pager->SetPage(1);
    Refresh();
}

void Tfrmbasepview::PageNumberTyped()
{
    if (!PagingActive)
        return;
    // A typed page number jumps to that page (within the pages there are).
    const int typed = edtnum->value();
    if (typed >= 1 && typed <= PageCount) {
        ShowAll = false;
        PageIndex = typed;
        Pager->Page = typed;
        RefreshQuietly();
    } else {
        // A number outside the pages loads nothing; the pager is set again to the page it already
        // holds.
        Pager->SetPage(Pager->Page);
    }
}

bool Tfrmbasepview::GetCheckedIds(QString &idWhere, QString &keyWhere)
{
    return CheckedIdWheres(MainData.get(), QStringLiteral("order_id"), idWhere, keyWhere);
}

bool Tfrmbasepview::DeleteChecked()
{
    // Asks first, then collects the ids, deletes and reloads the page. A refusal, a missing row or
    // a failed request ends it with false and without a reload.
    if (ConfirmDeclined(DeleteQuestion(MainData.get()), 0))
        return false;
    QString idWhere, keyWhere;
    // The test for an empty condition keeps a delete without an id list from being sent.
    if (!GetCheckedIds(idWhere, keyWhere) || idWhere.isEmpty())
        return false;
    DataApi->ResetRequest();
    DataApi->AddGroup(ModelName);
    DataApi->AddDelete(idWhere, true, QStringLiteral("id"));
    QString msg;
    // An answer of 0 or less counts as nothing deleted, so the shown page is left as it is.
    if (DataApi->Execute(msg, true, true) <= 0)
        return false;
    Refresh();
    return true;
}

void Tfrmbasepview::OnGridDoubleClick()
{
    if (HasRecords(MainData.get()))
        GridDblClick();
}

void Tfrmbasepview::OnCellParams(TCellParams &params)
{
    // This date stands for no date and is shown as a blank. It is cleared before GetCellParams, so
    // the derived view sees the blank and can still set a text. The whole text must match: with a
    // time behind the date it stays.
    if (params.text.trimmed() == QLatin1String("1900-01-01"))
        params.text.clear();
    GetCellParams(params);
}
