/*
 * Loads, checks and saves the exam item of one timetable cell, whose key comes from EditContext
 * and not from the controls. Item() joins the two sources: LoadRecord uses its key to find a
 * stored item, and DoSave hands the whole item to the refusal check and then to the save.
 * EditMode, CurrentId and m_oldCode carry the result of the lookup from loading to saving. The
 * four key values must therefore be in the context before LoadRecord runs.
 */
#include "timetable/exam/frmCourseExamLineInfo.h"

#include "controls/GridComboBox.h"
#include "controls/GridComboIdChooser.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "shell/session/Lookups.h"
#include "timetable/exam/ExamItems.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <tuple>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Shared by the display, by Item() when it writes the times and by LoadRecord when it parses them,
// so a saved "08:30" reads back as the same time.
const QString kTimeFormat = QStringLiteral("HH:mm");
} // namespace

Tfrmcourseexamlineinfo::Tfrmcourseexamlineinfo(QWidget *parent)
    : TfrmBaseInfoV(parent), dsresponsible(std::make_unique<TQMemTable>()),
      dspreparatory(std::make_unique<TQMemTable>())
{
    setObjectName(QStringLiteral("frmcourseexamlineinfo"));
    setWindowTitle(GetLangText(S("考试项目信息")));
}

Tfrmcourseexamlineinfo::~Tfrmcourseexamlineinfo() = default;

void Tfrmcourseexamlineinfo::InitControls()
{
    TfrmBaseInfoV::InitControls();
    ModelName = QStringLiteral("course.exam.grade.schedule");
    lblTitle = new QLabel(pnlclient);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    ClientLayout->addWidget(lblTitle);
    auto *form = new QFormLayout;
    edtcode = new QLineEdit(pnlclient);
    edtcode->setObjectName(QStringLiteral("edtcode"));
    edtcode->setAccessibleName(S("场次编号"));
    form->addRow(S("场次编号"), edtcode);
    // A QTimeEdit cannot be empty, so midnight stands for a time not yet entered and Item()
    // returns it as "00:00".
    auto time = [this, form](const char *name, const char *caption) {
        auto *t = new QTimeEdit(pnlclient);
        t->setObjectName(QString::fromLatin1(name));
        t->setDisplayFormat(kTimeFormat);
        t->setTime(QTime(0, 0));
        t->setAccessibleName(S(caption));
        form->addRow(S(caption), t);
        return t;
    };
    edtfromtime = time("edtfromtime", "开考时间");
    edtendtime = time("edtendtime", "结束时间");
    auto picker = [this, form](const char *name, const char *caption) {
        auto *c = new TGridComboBox(pnlclient);
        c->setObjectName(QString::fromLatin1(name));
        c->setAccessibleName(S(caption));
        c->SetLikeWord(QStringLiteral("%%"));
        form->addRow(S(caption), c);
        return c;
    };
    cbbresponsible = picker("cbbresponsible", "责任监考");
    cbbpreparatory = picker("cbbpreparatory", "预备监考");
    ClientLayout->addLayout(form);
    ClientLayout->addStretch(1);
    LoadTeachers(cbbresponsible, dsresponsible.get(), true);
    LoadTeachers(cbbpreparatory, dspreparatory.get(), true);
    // Both tuples must deduce to the same type for the braced list to compile. The third element
    // is the address of the id member that Item() later reads; each box has its own table, so
    // reloading one list leaves the other alone.
    for (const auto &chooser : {std::tuple{cbbresponsible, dsresponsible.get(), &ResponsibleId},
                                std::tuple{cbbpreparatory, dspreparatory.get(), &PreparatoryId}}) {
        // Plain copies: clang 14 cannot capture structured bindings.
        TGridComboBox *box = std::get<0>(chooser);
        TQMemTable *list = std::get<1>(chooser);
        WireIdChooser(
            box, list, std::get<2>(chooser), [this, box, list] { LoadTeachers(box, list, false); },
            PickTeachers);
    }
    WireEnterKey(edtcode);
    // One item per cell: the editor closes on every save.
    chkContinue->setVisible(false);
    resize(460, 320);
}

void Tfrmcourseexamlineinfo::LoadTeachers(TGridComboBox *box, TQMemTable *list, bool first)
{
    LoadTeacherLookupCopy(*EditContext, *list, box, QStringLiteral("1=1"), first);
}

// Takes the key from the context and the rest from the controls and id members. The row id is not
// filled in: for a stored item it travels as CurrentId in the same context that SaveExamItem
// receives.
TExamItem Tfrmcourseexamlineinfo::Item() const
{
    const TRemoteApi &api = *EditContext;
    TExamItem item;
    item.Key = TExamItemKey{
        api.GetValueInt(QStringLiteral("schedule_id")), api.GetValueInt(QStringLiteral("grade_id")),
        api.GetValueInt(QStringLiteral("exam_day")), api.GetValueInt(QStringLiteral("exam_session_id"))};
    item.Code = edtcode->text();
    item.StartTime = edtfromtime->time().toString(kTimeFormat);
    item.EndTime = edtendtime->time().toString(kTimeFormat);
    item.ResponsibleId = ResponsibleId;
    item.PreparatoryId = PreparatoryId;
    return item;
}

void Tfrmcourseexamlineinfo::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    TExamItem item;
    const TExamItem wanted = Item();
    // With no stored item for the key, the form stays in add mode, the controls are left as they
    // are and there is no old code to compare with.
    if (!FindExamItem(api, wanted.Key, item)) {
        api.EditMode = false;
        m_oldCode.clear();
        return;
    }
    api.EditMode = true;
    api.CurrentId = item.Id;
    edtcode->setText(item.Code);
    // Text that does not parse, such as an empty string, gives an invalid QTime. QTimeEdit ignores
    // an invalid time and would keep its previous one, hence the fallback to midnight.
    const QTime from = QTime::fromString(item.StartTime, kTimeFormat);
    const QTime to = QTime::fromString(item.EndTime, kTimeFormat);
    edtfromtime->setTime(from.isValid() ? from : QTime(0, 0));
    edtendtime->setTime(to.isValid() ? to : QTime(0, 0));
    // The box shows the name while the id is kept beside it, so caption and id have to be set as a
    // pair.
    cbbresponsible->SetCaption(item.ResponsibleName);
    ResponsibleId = item.ResponsibleId;
    cbbpreparatory->SetCaption(item.PreparatoryName);
    PreparatoryId = item.PreparatoryId;
    m_oldCode = item.Code;
}

void Tfrmcourseexamlineinfo::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    EditContext->EditMode = false;
    EditContext->CurrentId = 0;
    m_oldCode.clear();
}

void Tfrmcourseexamlineinfo::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    const TExamItem item = Item();
    // The old code goes along so that the check can tell an unchanged code from a new one. A
    // refusal or a failed save returns before AcceptAndClose, which keeps the form open with its
    // input.
    const QString refusals = ExamItemRefusals(api, item, m_oldCode);
    if (!refusals.isEmpty()) {
        ShowTextWindow(refusals);
        return;
    }
    if (!SaveExamItem(api, item))
        return;
    api.ResultCode = 1;
    AcceptAndClose();
}
