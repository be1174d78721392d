/*
 * Loads a list in one query and serves it either for maintenance or as a picker. Refresh takes the
 * query from BuildQuery, reads straight into MainData and calls the derived hooks around the
 * binding of the grid. PickMode decides what a double click and Enter do: in mode 2 they lead to
 * SelectCurrent, whose override ends with AcceptCurrent to close the dialog. The result travels in
 * DataApi, the same object that runs the queries and deletes.
 */
#include "shell/baseforms/frmbasesview.h"

#include "core/data/DatasetHelpers.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "shell/baseforms/CheckedIds.h"
#include "shell/datagrid/BaseDBGridEh.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmbasesview::Tfrmbasesview(QWidget *parent) : TGridFormBase(parent, false)
{
    setObjectName(QStringLiteral("frmbasesview"));
    resize(1069, 649);
    pnlbtm = new QWidget(this);
    pnlbtm->setObjectName(QStringLiteral("pnlbtm"));
    pnlbtm->setFixedHeight(64);
    auto *row = new QHBoxLayout(pnlbtm);
    row->setContentsMargins(16, 0, 16, 0);
    row->addStretch(1);
    btnok = new QPushButton(GetLangText(QStringLiteral("确认")), pnlbtm);
    btnok->setObjectName(QStringLiteral("btnok"));
    btncancel = new QPushButton(GetLangText(QStringLiteral("关闭")), pnlbtm);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    for (QPushButton *b : {btnok, btncancel}) {
        // In a dialog Enter presses an auto-default button; switched off, Enter does not trigger
        // one of these while the user is in the list.
        b->setAutoDefault(false);
        b->setMinimumSize(88, 30);
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
    }
    // Hidden until SetPickMode(2) shows it, as a maintenance list has nothing to confirm.
    btnok->setVisible(false);
    FormLayout->addWidget(pnlbtm);
    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
    BackStyle = 3;
}

Tfrmbasesview::~Tfrmbasesview() = default;

void Tfrmbasesview::FormCreate()
{
    RegisterActions();
    InitView();
    EnableRowActions();
}

void Tfrmbasesview::RegisterActions()
{
    RegisterAction(QStringLiteral("asrefresh"), [this] { Refresh(); });
    RegisterAction(QStringLiteral("asnew"), [this] { DoNew(); });
    RegisterAction(QStringLiteral("asedit"), [this] { DoEdit(); });
    RegisterAction(QStringLiteral("ascopy"), [this] { DoCopy(); });
    RegisterAction(QStringLiteral("asdelete"), [this] { DoDelete(); });
    RegisterAction(QStringLiteral("asimport"), [this] { DoImport(); });
    RegisterAction(QStringLiteral("asexport"), [this] { DoExport(); });
    RegisterAction(QStringLiteral("asselcurinfo"), [this] { SelectCurrent(); });
    RegisterAction(QStringLiteral("asclosewin"), [this] { CloseForm(); });
}

void Tfrmbasesview::SetPickMode(int mode)
{
    PickMode = mode;
    // Another mode set later does not hide the button again.
    if (mode == 2)
        btnok->setVisible(true);
}

void Tfrmbasesview::Refresh()
{
    EnsureCreated();
    // Comes first because it sets the three fields handed to DataApi below.
    BuildQuery();
    DataApi->ClearQuery();
    DataApi->AddQueryWhere(QueryWhere);
    DataApi->AddQueryModel(ModelName);
    DataApi->AddQueryFields(QueryFields);
    MainData->DisableControls();
    QString msg;
    bool ok = false;
    try {
        ok = DataApi->Query({MainData.get()}, msg, true);
    } catch (const std::exception &e) {
        // Catching the error here lets a failed query still reach EnableControls, which has to
        // pair with DisableControls above.
        ShowMessageBox(QString::fromUtf8(e.what()), QString(), MB::ICONERROR);
    }
    // AfterQuery is for rows that were read; AfterRefresh, the binding and AfterBind also run
    // after a failure.
    if (ok)
        AfterQuery(MainData.get());
    AfterRefresh();
    MainData->EnableControls();
    MainGridHelper->BindDataSet(MainData.get(), true);
    AfterBind();
}

bool Tfrmbasesview::GetCheckedIds(QString &idWhere, QString &keyWhere, const QString &keyField)
{
    return CheckedIdWheres(MainData.get(), keyField, idWhere, keyWhere);
}

bool Tfrmbasesview::DeleteChecked()
{
    if (!HasRecords(MainData.get()))
        return false;
    if (ConfirmDeclined(
            DeleteQuestion(MainData.get(), {{QStringLiteral("complete_name")}, {QStringLiteral("name")}}), 0))
        return false;
    QString idWhere, keyWhere;
    // An empty id condition stops here, before a delete request is built.
    if (!GetCheckedIds(idWhere, keyWhere, QStringLiteral("order_id")) || idWhere.isEmpty())
        return false;
    DataApi->ResetRequest();
    DataApi->AddGroup(ModelName);
    DataApi->AddDelete(idWhere, true, QStringLiteral("id"));
    QString msg;
    // With an answer of 0 or less the list is not read again and the caller gets false.
    if (DataApi->Execute(msg, true, true) <= 0)
        return false;
    Refresh();
    return true;
}

void Tfrmbasesview::AcceptCurrent()
{
    // Id and result code are written before done(), which ends the dialog and lets the caller go
    // on to read them.
    DataApi->CurrentId = int(CurrentId());
    DataApi->ResultCode = 1;
    done(QDialog::Accepted);
}

void Tfrmbasesview::OnGridDoubleClick()
{
    if (PickMode == 2)
        SelectCurrent();
    else
        DoEdit();
}

void Tfrmbasesview::OnKeyRelease(int key, Qt::KeyboardModifiers shift)
{
    // Enter in a picker takes the current row, as a double click does.
    if (PickMode == 2 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        SelectCurrent();
        // Returning here keeps the base class from handling the same key again.
        return;
    }
    TGridFormBase::OnKeyRelease(key, shift);
}
