/*
 * Shared base of the rule list dialogs: a search box above a grid, the common tool buttons, and
 * the steps for editing or picking a row. Searching calls Refresh, while BuildQuery turns the
 * box's text and the kind's condition into QueryWhere and QueryFields. OpenEditor runs the editor
 * that CreateEditor supplies and then brings the list up to date; SelectCurrent hands the chosen
 * row to the caller.
 */
#include "rules/common/RuleListDialog.h"

#include "controls/LocatorEnter.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/parser/StatementText.h"
#include "core/remote/RemoteApi.h"
#include "core/util/StrUtils.h"
#include "shell/baseforms/frmBaseInfoV.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/images/ToolImageNumbers.h"
#include "shell/session/MenuCommands.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

TRuleListDialog::TRuleListDialog(QWidget *parent) : Tfrmbasesview(parent)
{
    auto *row = new QHBoxLayout(pnlmaintop);
    row->setContentsMargins(8, 4, 8, 4);
    edttext = new QLineEdit(pnlmaintop);
    edttext->setObjectName(QStringLiteral("edttext"));
    edttext->setPlaceholderText(S("请输入名称/编码"));
    edttext->setToolTip(S("请输入名称/编码"));
    edttext->setAccessibleName(S("请输入名称/编码"));
    edttext->setMaximumWidth(260);
    row->addWidget(edttext);
    btnquery = new QPushButton(S("查询"), pnlmaintop);
    btnquery->setObjectName(QStringLiteral("btnquery"));
    btnquery->setAutoDefault(false);
    row->addWidget(btnquery);
    row->addStretch(1);
    pnlmaintop->setVisible(true);
    connect(btnquery, &QPushButton::clicked, this, [this] { Refresh(); });
    // Enter in the search box queries; the edit's own signal, so no dialog
    // default button takes it.
    connect(edttext, &QLineEdit::returnPressed, this, [this] { Refresh(); });
    KeepEnterInBox(edttext);
}

TRuleListDialog::~TRuleListDialog() = default;

// Call it once the grid has its columns and MainData exists. ModuleNo is set ahead of LoadLayout,
// as the layout belongs to that key.
void TRuleListDialog::FinishGrid(const QString &layoutKey)
{
    TBaseDBGridEh &g = *MainGridHelper;
    g.ModuleNo = layoutKey;
    g.SetDataSet(MainData.get());
    g.LoadLayout(24);
    g.SetCheckColumnVisible(true);
    g.SetTitleSort(true);
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));
}

void TRuleListDialog::AddRuleButtons()
{
    // Only this action gets its handler here; the other buttons merely name theirs.
    RegisterAction(QStringLiteral("asSchoolSetting"), [] { ShowSchoolSettings(); });
    AddToolButton(S("新建"), QStringLiteral("asnew"), false, S("新建"), 1);
    AddToolButton(S("复制新增"), QStringLiteral("ascopy"), false, S("复制新增"), 48);
    AddToolButton(S("编辑"), QStringLiteral("asedit"), false, S("编辑"), 2);
    AddToolButton(S("删除"), QStringLiteral("asdelete"), true, S("删除"), 3);
    AddToolButton(S("学校信息"), QStringLiteral("asSchoolSetting"), true, S("学校信息"),
                  ToolImageNo::SchoolSettings);
}

void TRuleListDialog::AddClosingButtons()
{
    AddToolButton(S("导入"), QStringLiteral("asimport"), false, S("导入"), 4);
    AddToolButton(S("导出"), QStringLiteral("asexport"), true, S("导出"), 5);
    AddToolButton(S("刷新"), QStringLiteral("asrefresh"), true, S("刷新"), 15);
    AddToolButton(S("关闭"), QStringLiteral("asclosewin"), false, S("关闭"), 10);
}

void TRuleListDialog::ImportDone()
{
    ShowMessageBox(GetLangText(S("导入成功！")));
    Refresh();
}

void TRuleListDialog::BuildQuery()
{
    // KindCondition must not be empty, because the search part is appended with a leading "and".
    // With a search text the result reads: condition, and ((name match) ), order by sequence,id.
    QString where = KindCondition();
    const QString search = TrimControl(edttext->text());
    if (!search.isEmpty())
        where +=
            QStringLiteral(" and ((") + LikeContains(QStringLiteral("name"), search) + QStringLiteral(") ) ");
    QueryWhere = where + QStringLiteral(" order by sequence,id");
    // The constant column gives each row a checked field that starts at 0, that is, unticked.
    QueryFields = ListFields() + QStringLiteral(",0 as checked");
}

// Mode 2 edits the current row, another nonzero mode starts a new rule from that row's values, and
// 0 starts blank. These numbers differ from TRuleGroupView, where 1 is edit and 2 is copy.
void TRuleListDialog::OpenEditor(int mode)
{
    if (mode != 0 && !HasRecords(MainData.get()))
        return;
    // The pointer owns the editor, so it lives until the end of this method and its EditContext
    // can still be read after exec returns.
    std::unique_ptr<TfrmBaseInfoV> dlg(CreateEditor());
    if (!dlg)
        return;
    dlg->EnsureCreated();
    dlg->EditContext->DefaultModel = ModelName;
    if (mode != 0) {
        dlg->EditContext->SetEditMode(mode == 2);
        dlg->EditContext->CurrentId = int(CurrentId());
        dlg->EditContext->LoadValuesFromDataset(MainData.get(), false);
    }
    const bool ok = dlg->exec() == QDialog::Accepted;
    // Rules saved before "关闭" (保存后继续新增) show too.
    if (ok || dlg->Saved) {
        Refresh();
        // Runs after Refresh so that the id is looked up in the new rows, which include a rule
        // just added.
        LocateId(dlg->EditContext->CurrentId);
    }
}

void TRuleListDialog::SelectCurrent()
{
    if (!HasRecords(MainData.get()))
        return;
    // The results are filled in before AcceptCurrent, which comes last; with an empty list nothing
    // is set or accepted.
    DataApi->SetResultString(QStringLiteral("name"),
                             MainData->FieldByName(QStringLiteral("name"))->AsString());
    DataApi->SetResultInt(QStringLiteral("sequence"),
                          MainData->FieldByName(QStringLiteral("sequence"))->AsInteger());
    AcceptCurrent();
}

void TRuleListDialog::WMViewCommand(int code, int param)
{
    // Other view codes are ignored here.
    if (code == ViewCode::Reload)
        Refresh();
}
