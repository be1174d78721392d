/*
 * Edits one forbidden-slot group, with the kind row supplying its captions, columns and picker.
 * The object list lives in dsmain: loading fills it from the stored group, import and delete
 * change it in memory only, and DoSave writes it together with the order and the state.
 * EditContext carries the mode and CurrentId, and a CurrentId of 0 is what makes a save add a
 * group instead of changing one. Before writing, the ids are checked against the stored records,
 * so a group does not point at something another window has deleted.
 */
#include "rules/disable/DisableRuleEditor.h"

#include "controls/grid/DataGrid.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "grids/rules/DisableRules.h"
#include "rules/common/RuleObjectCheck.h"
#include "rules/disable/DisableKinds.h"
#include "shell/datagrid/BaseDBGridEh.h"
#include "shell/session/Lookups.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
// The kind table holds captions as UTF-8 bytes; reading them as Latin-1 would garble the Chinese
// text.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kModel = QStringLiteral("course.disable");

// Name columns each kind's object rows carry besides the object's own.
QStringList extraNameFields(int code)
{
    // Names ending in _id matter here: DefineObjectFields turns them into integer fields and the
    // others into text.
    switch (code) {
    case DisableKind::Class:
        return {QStringLiteral("dept_name"), QStringLiteral("grade_name"),
                QStringLiteral("class_complete_name")};
    case DisableKind::ClassHours:
        return {QStringLiteral("course_name"), QStringLiteral("class_name"), QStringLiteral("grade_name"),
                QStringLiteral("dept_name")};
    case DisableKind::ClassTeacher:
        return {QStringLiteral("class_complete_name"), QStringLiteral("class_teacher_id"),
                QStringLiteral("class_teacher_name")};
    case DisableKind::Teacher:
        return {QStringLiteral("teacher_group_name")};
    default:
        return {};
    }
}

// The model whose records a kind's objects are.
QString objectModel(int code)
{
    // Class teachers are looked up as classes. Place falls under default, so a new kind needs its
    // own case or its ids would be searched among the places.
    switch (code) {
    case DisableKind::Class:
    case DisableKind::ClassTeacher:
        return QStringLiteral("school.class");
    case DisableKind::ClassHours:
        return QStringLiteral("course.class.hours");
    case DisableKind::Course:
        return QStringLiteral("course.course");
    case DisableKind::Teacher:
        return QStringLiteral("course.teacher");
    case DisableKind::TeacherGroup:
        return QStringLiteral("course.teacher.group");
    default:
        return QStringLiteral("course.place");
    }
}
} // namespace

// Only a reference to the kind is kept, so it must outlive the editor; rows of DisableKinds do.
TDisableRuleEditor::TDisableRuleEditor(const TDisableKind &kind, QWidget *parent)
    : TfrmBaseInfoV(parent), dsmain(std::make_unique<TQMemTable>()), FKind(kind)
{
    setObjectName(QString::fromLatin1(kind.EditorClass));
    setWindowTitle(S(kind.EditorCaption));
}

// Defined here because the unique_ptr needs the complete TQMemTable type to delete it, and the
// header only declares the class.
TDisableRuleEditor::~TDisableRuleEditor() = default;

void TDisableRuleEditor::InitControls()
{
    TfrmBaseInfoV::InitControls();
    ModelName = kModel;
    auto *top = new QHBoxLayout;
    lblsequence = new QLabel(S("排序"), pnlclient);
    lblsequence->setObjectName(QStringLiteral("lblsequence"));
    edtsequence = new QSpinBox(pnlclient);
    edtsequence->setObjectName(QStringLiteral("edtsequence"));
    // QSpinBox clamps setValue to this range, so a larger sequence would show as 10000.
    edtsequence->setRange(0, 10000);
    edtsequence->setAccessibleName(S("排序"));
    lblsequence->setBuddy(edtsequence);
    chkactive = new QCheckBox(S("启用"), pnlclient);
    chkactive->setObjectName(QStringLiteral("chkactive"));
    chkactive->setChecked(true);
    top->addWidget(lblsequence);
    top->addWidget(edtsequence);
    top->addSpacing(16);
    top->addWidget(chkactive);
    top->addStretch(1);
    ClientLayout->addLayout(top);

    pcMain = new QTabWidget(pnlclient);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto *page = new QWidget(pcMain);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    btnimport = new QPushButton(S(FKind.ImportCaption), page);
    btnimport->setObjectName(QStringLiteral("btnimport"));
    btndelete = new QPushButton(S("删除"), page);
    btndelete->setObjectName(QStringLiteral("btndelete"));
    for (QPushButton *b : {btnimport, btndelete}) {
        // In a QDialog an auto-default button can be pressed by Enter, which would open the picker
        // or delete rows while the user types a number.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    pageLayout->addLayout(bar);
    dbgrdhMain = new TDataGrid(page);
    dbgrdhMain->setObjectName(QStringLiteral("dbgrdhMain"));
    dbgrdhMain->setAccessibleName(S(FKind.EditorTabCaption));
    pageLayout->addWidget(dbgrdhMain, 1);
    pcMain->addTab(page, S(FKind.EditorTabCaption));
    ClientLayout->addWidget(pcMain, 1);
    connect(btnimport, &QPushButton::clicked, this, [this] { btnimportClick(); });
    connect(btndelete, &QPushButton::clicked, this, [this] { btndeleteClick(); });

    // The table gets its fields and is opened before the grid is bound to it further down.
    DefineObjectFields();
    TBaseDBGridEh &g = *MainGridHelper;
    g.SetGrid(dbgrdhMain);
    for (const TDisableColumn &c : FKind.EditorColumns)
        g.AddColumn(QString::fromLatin1(c.Field), S(c.Caption), c.Width, 1, false, false, false, clNone,
                    clNone, QStringLiteral("align_left"));
    g.ModuleNo = QString::fromLatin1(FKind.EditorLayoutKey);
    g.SetTitleSort(true);
    g.AddPopupItem(S("复制当前内容"), QStringLiteral("CopyCurText"));
    g.AddPopupItem(S("刷新"), QStringLiteral("asrefresh"));
    g.SetDataSet(dsmain.get());
    g.LoadLayout(24);
    g.SetEditMode(false);
    // The ticks drive btndelete, which passes the whole table on for its checked rows to be
    // removed.
    g.SetCheckColumnVisible(true);
    resize(560, 480);
}

void TDisableRuleEditor::DefineObjectFields()
{
    // The object id column differs by kind, so its name is asked for and the name field derived
    // from it. For class teachers the extras give class_teacher_id as an integer of size 0 and
    // class_teacher_name as text of 32.
    QString objectField;
    GetDisableObjectField(FKind.Code, objectField);
    dsmain->Close();
    dsmain->ClearFields();
    dsmain->AddField(QStringLiteral("checked"), ftInteger);
    dsmain->AddField(QStringLiteral("id"), ftInteger);
    dsmain->AddField(objectField, ftInteger);
    QStringList names{DisableObjectNameField(objectField)};
    names << extraNameFields(FKind.Code);
    for (const QString &f : names)
        dsmain->AddField(f, f.endsWith(QLatin1String("_id")) ? ftInteger : ftWideString,
                         f.endsWith(QLatin1String("_id")) ? 0 : 32);
    dsmain->Open();
}

void TDisableRuleEditor::Rebind()
{
    if (!dsmain->Active())
        dsmain->Open();
    dsmain->First();
    MainGridHelper->SetDataSet(dsmain.get());
}

// An id of 0 or a failed read both leave the list empty, and DoSave then refuses to write until an
// object is added.
void TDisableRuleEditor::LoadGroupObjects(int id)
{
    if (dsmain->Active())
        dsmain->EmptyDataSet();
    TQMemTable rows;
    if (id > 0 && LoadDisableObjects(*EditContext, rows, id, FKind.Code))
        MergePickedDisableObjects(FKind.Code, rows, *dsmain);
    Rebind();
}

void TDisableRuleEditor::MergeObjects(TQMemTable &picked)
{
    // The merge rebuilds the list from one source: the listed objects first.
    TQMemTable all;
    // Works on a copy because dsmain is the target of the merge and cannot also be its source.
    all.Assign(*dsmain);
    if (picked.Active()) {
        const QStringList fields = all.FieldNames();
        for (int r = 0; r < picked.RecordCount(); ++r) {
            QVariantList values;
            for (const QString &f : fields) {
                // Values are matched by field name, so the picker's column order does not matter;
                // a field it lacks becomes null.
                const int c = picked.FieldIndex(f);
                values << (c < 0 ? QVariant() : picked.RowValue(r, c));
            }
            all.AppendRecord(values);
        }
    }
    MergePickedDisableObjects(FKind.Code, all, *dsmain);
    Rebind();
}

void TDisableRuleEditor::btnimportClick()
{
    TQMemTable current;
    current.Assign(*dsmain);
    TQMemTable result;
    // The picker gets a copy, so cancelling it leaves dsmain as it was.
    if (FKind.Pick && FKind.Pick(current, result))
        MergeObjects(result);
}

void TDisableRuleEditor::btndeleteClick()
{
    if (!HasRecords(dsmain.get()))
        return;
    DeleteCheckedDisableObjects(FKind.Code, *dsmain);
    Rebind();
}

// Returns false on a failed read too, so a save never goes ahead unchecked. With objects 5, 8, 9
// and 8 gone, the user sees one line naming 8 and nothing is written.
bool TDisableRuleEditor::ObjectsStillStored(bool edit)
{
    TRemoteApi &api = *EditContext;
    QString field;
    GetDisableObjectField(FKind.Code, field);
    QList<int> ids;
    QStringList names;
    const int col = dsmain->FieldIndex(field);
    for (int r = 0; r < dsmain->RecordCount(); ++r) {
        ids << dsmain->RowValue(r, col).toInt();
        names << DisableObjectText(FKind.Code, *dsmain, r);
    }
    QList<int> missing;
    if (!MissingRecordIds(api, objectModel(FKind.Code), ids, missing))
        return false;
    QString text = DeletedElsewhereText(ids, names, missing);
    if (edit) {
        QList<int> rule;
        if (!MissingRecordIds(api, kModel, {api.CurrentId}, rule))
            return false;
        // The edited rule's own line goes before those of its objects.
        text =
            DeletedElsewhereText({api.CurrentId}, {api.GetValueString(QStringLiteral("name"))}, rule) + text;
    }
    if (text.isEmpty())
        return true;
    ShowTextWindow(text);
    return false;
}

int TDisableRuleEditor::GetNextSequence()
{
    // The condition 1=1 filters nothing, so the number is taken across the groups of all kinds.
    return NextSequenceNumber(*EditContext, kModel, QStringLiteral("1=1"));
}

void TDisableRuleEditor::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    chkContinue->setVisible(!api.EditMode);
    // A copy also has to load its source, so only a plain new record leaves here.
    if (api.CurrentId < 1 && !api.CopyMode) {
        ResetForNew();
        return;
    }
    LoadGroupObjects(api.CurrentId);
    if (api.CopyMode) {
        // Cleared only after the objects were read, because LoadGroupObjects needs the source's
        // id. From here on the copy counts as new and DoSave adds a group.
        api.CurrentId = 0;
        edtsequence->setValue(GetNextSequence());
    } else {
        edtsequence->setValue(api.GetValueInt(QStringLiteral("sequence")));
    }
    // A copy takes over the source's state too; any value other than 1 unticks the box.
    chkactive->setChecked(api.GetValueInt(QStringLiteral("active")) == 1);
}

void TDisableRuleEditor::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    // After a save with chkContinue ticked this drops the old id, so the next save adds another
    // group.
    EditContext->CurrentId = 0;
    LoadGroupObjects(0);
    edtsequence->setValue(GetNextSequence());
}

void TDisableRuleEditor::DoSave()
{
    TfrmBaseInfoV::DoSave();
    if (!HasRecords(dsmain.get())) {
        ShowTextWindow(BulletLine(S(FKind.NoObjectRefusal)));
        return;
    }
    TRemoteApi &api = *EditContext;
    // Both tests are needed: only a stored record in edit mode is changed, anything else is added.
    const bool edit = api.EditMode && api.CurrentId > 0;
    if (!ObjectsStillStored(edit))
        return;
    // A failed save returns with the editor still open and the user's entries kept.
    if (!SaveDisableRule(api, *dsmain, FKind.Code, edtsequence->value(), chkactive->isChecked()))
        return;
    if (edit) {
        AcceptAndClose();
        return;
    }
    // Set before the branch, so it holds whether the editor closes or stays open for the next
    // group.
    RecordAdded = true;
    if (chkContinue->isChecked()) {
        ResetForNew();
        return;
    }
    AcceptAndClose();
}
