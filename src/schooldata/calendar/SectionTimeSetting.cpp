/*
 * Shows the listed periods with their times in a grid and lets the user save, import, export or
 * clear those times. LoadPeriods fetches the rows into FSection and hands the table to TimeGrid,
 * so DoSave can join the id in table row i with the times typed in grid row i + 1. The seasonal
 * check box steers three things: the grid's columns, the fields of the exchange descriptor and the
 * way imported rows are read. The requests themselves are built by the store functions. Both
 * settings come from TSettings, which has to be loaded before LoadPeriods runs.
 */
#include "schooldata/calendar/SectionTimeSetting.h"

#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "grids/timegrid/TimeGrid.h"
#include "schooldata/calendar/SectionTimeStore.h"
#include "shell/exchange/ImportExport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
QString S(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

Tfrmsectiontimesetting::Tfrmsectiontimesetting(QWidget *parent)
    : TfrmBaseInfoV(parent), FSection(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmsectiontimesetting"));
    setWindowTitle(S("节次时间设置"));
    resize(720, 560);
    chkContinue->hide();

    pgcmain = new QTabWidget(pnlclient);
    auto *tab = new QWidget(pgcmain);
    auto *tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    TimeGrid = new TTimeGrid(tab);
    tabLayout->addWidget(TimeGrid);
    pgcmain->addTab(tab, S("节次时间"));
    ClientLayout->addWidget(pgcmain, 1);

    auto *bar = new QHBoxLayout;
    chkactivedifftime = new QCheckBox(S("启用春、夏二季时间不同"), pnlclient);
    chkactivedifftime->setObjectName(QStringLiteral("chkactivedifftime"));
    chkprintshowtime = new QCheckBox(S("打印课表时显示节次时间"), pnlclient);
    chkprintshowtime->setObjectName(QStringLiteral("chkprintshowtime"));
    btnimport = new QPushButton(S("导入"), pnlclient);
    btnimport->setObjectName(QStringLiteral("btnimport"));
    btnexport = new QPushButton(S("导出"), pnlclient);
    btnexport->setObjectName(QStringLiteral("btnexport"));
    btnclear = new QPushButton(S("清空时间"), pnlclient);
    btnclear->setObjectName(QStringLiteral("btnclear"));
    // In a QDialog, Enter pressed in another control can trigger an auto-default button; with the
    // flag off, Enter cannot start an import or a clear.
    for (QPushButton *b : {btnimport, btnexport, btnclear})
        b->setAutoDefault(false);
    bar->addWidget(chkactivedifftime);
    bar->addWidget(chkprintshowtime);
    bar->addStretch(1);
    bar->addWidget(btnimport);
    bar->addWidget(btnexport);
    bar->addWidget(btnclear);
    ClientLayout->addLayout(bar);

    // toggled also fires when setChecked changes the state from code, so a loaded setting switches
    // the columns the same way as a click.
    connect(chkactivedifftime, &QCheckBox::toggled, this,
            [this](bool on) { TimeGrid->SetSeasonalTimes(on); });
    connect(btnimport, &QPushButton::clicked, this, [this] { btnimportClick(); });
    connect(btnexport, &QPushButton::clicked, this, [this] { btnexportClick(); });
    connect(btnclear, &QPushButton::clicked, this, [this] { btnclearClick(); });
}

// Defined here because the header only forward declares TQMemTable, and unique_ptr needs the
// complete type to delete it.
Tfrmsectiontimesetting::~Tfrmsectiontimesetting() = default;

void Tfrmsectiontimesetting::FormCreate()
{
    TfrmBaseInfoV::FormCreate();
    DefineSectionTimeTable(*FSection);
    TimeGrid->ResetSize();
    // LoadPeriods sets both check boxes from TSettings, so the settings are read first.
    TSettings::Load();
    LoadPeriods();
}

void Tfrmsectiontimesetting::LoadPeriods()
{
    LoadListedPeriods(*EditContext, *FSection);
    TimeGrid->LoadPeriods(*FSection);
    // The boxes return to the values held in TSettings, so a tick that was not saved is lost when
    // an import or a clear reloads the dialog.
    chkactivedifftime->setChecked(TSettings::GetBool(QStringLiteral("asactivedifftime")));
    chkprintshowtime->setChecked(TSettings::GetBool(QStringLiteral("asprintshowtime")));
    // Also when the box kept its state: the load hid the autumn pair.
    TimeGrid->SetSeasonalTimes(chkactivedifftime->isChecked());
}

void Tfrmsectiontimesetting::DoSave()
{
    const bool seasonal = chkactivedifftime->isChecked();
    QList<TPeriodTimes> rows;
    const TQMemTable &t = *FSection;
    const int fid = t.FieldIndex(QStringLiteral("id"));
    const int findex = t.FieldIndex(QStringLiteral("section_index"));
    for (int i = 0; i < t.RecordCount(); ++i) {
        if (t.RowValue(i, findex).toInt() <= 0)
            continue;
        // The grid row follows the table position and not the number of rows taken: if table row 2
        // is skipped, table row 3 still reads grid row 4. Columns 1 to 4 hold the first pair and
        // then the autumn pair.
        const int row = i + 1;
        rows << TPeriodTimes{t.RowValue(i, fid).toInt(), TimeGrid->Cells(1, row), TimeGrid->Cells(2, row),
                             TimeGrid->Cells(3, row), TimeGrid->Cells(4, row)};
    }
    // A failed save leaves the dialog open with the typed times, and TSettings unchanged.
    if (!SavePeriodTimes(*EditContext, seasonal, chkprintshowtime->isChecked(), rows))
        return;
    // The batch has already stored both settings; this brings the copy in TSettings in line
    // without another load.
    TSettings::SetStr(QStringLiteral("asactivedifftime"),
                      seasonal ? QStringLiteral("1") : QStringLiteral("0"));
    TSettings::SetStr(QStringLiteral("asprintshowtime"),
                      chkprintshowtime->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    AcceptAndClose();
}

std::unique_ptr<TImportExport> Tfrmsectiontimesetting::MakeExchange(bool exportMode) const
{
    auto d = std::make_unique<TImportExport>(exportMode);
    d->Title = S("节次时间");
    d->FilePrefix = S("节次时间-");
    d->FormatType = QStringLiteral("assectiontimesetting");
    // The descriptor takes a non-const parent widget, while this method is const.
    d->ParentWidget = const_cast<Tfrmsectiontimesetting *>(this);
    const QString text = QStringLiteral("ftWideString");
    // Only an import gets this first entry with an empty field name; it stands for a column that
    // is tied to no field.
    if (!exportMode)
        d->AddField(S("不指定"), QString(), text, 32, false, false, false, false, false, 0);
    d->AddField(S("节次名称"), QStringLiteral("name"), text, 32, true, false, false, false, false, 0);
    // The field names must match those ImportPeriodTimes reads: the two _bak fields exist only
    // while the box is ticked, and only then does the import look for them.
    if (chkactivedifftime->isChecked()) {
        d->AddField(S("开始时间(春)"), QStringLiteral("from_time"), text, 32, true, false, false, false,
                    false, 0);
        d->AddField(S("结束时间(春)"), QStringLiteral("to_time"), text, 32, true, false, false, false, false,
                    0);
        d->AddField(S("开始时间(秋)"), QStringLiteral("from_time_bak"), text, 32, true, false, false, false,
                    false, 0);
        d->AddField(S("结束时间(秋)"), QStringLiteral("to_time_bak"), text, 32, true, false, false, false,
                    false, 0);
    } else {
        d->AddField(S("开始时间"), QStringLiteral("from_time"), text, 32, true, false, false, false, false,
                    0);
        d->AddField(S("结束时间"), QStringLiteral("to_time"), text, 32, true, false, false, false, false, 0);
    }
    return d;
}

void Tfrmsectiontimesetting::btnexportClick()
{
    auto d = MakeExchange(true);
    if (!d->BuildImportTable()) {
        ShowMessageBox(S("生成导入头出错，请检查"));
        return;
    }
    // The exported rows come from FSection as last loaded, not from the grid's cells.
    if (FSection->Active())
        TRemoteApi::CopyDataset(d->DataTable.get(), FSection.get(), false);
    if (d->DataTable->Active() && !d->DataTable->IsEmpty())
        d->ShowExportDialog();
    else
        ShowMessageBox(S("选择先导出数据"));
}

void Tfrmsectiontimesetting::btnimportClick()
{
    auto d = MakeExchange(false);
    if (!d->ShowImportDialog() || !d->DataTable || !d->DataTable->Active())
        return;
    ImportTable(*d->DataTable);
}

void Tfrmsectiontimesetting::ImportTable(const TQMemTable &rows)
{
    // The box has to be in the state it had when MakeExchange defined the fields of these rows.
    const TPeriodTimeImport result =
        ImportPeriodTimes(*EditContext, *FSection, rows, chkactivedifftime->isChecked());
    // Tested before Ok, because a refused import also has Ok false and its list of bad times would
    // otherwise not be shown.
    if (!result.Refusal.isEmpty()) {
        ShowTextWindow(result.Refusal);
        return;
    }
    if (!result.Ok)
        return;
    // The rows were written behind the grid's back, so settings and periods are both read again.
    TSettings::Load();
    LoadPeriods();
    ShowMessageBox(S("导入成功"));
}

void Tfrmsectiontimesetting::btnclearClick()
{
    if (!ClearPeriodTimes(*EditContext))
        return;
    TSettings::Load();
    LoadPeriods();
    ShowMessageBox(S("清空成功"));
}
