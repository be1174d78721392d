/*
 * Edits one exam schedule, be it new, a copy or a stored one. InitControls builds the form with
 * its starting values, LoadRecord replaces them from EditContext, and DoSave gathers the fields
 * through Schedule, checks them and writes. Whether a save inserts or updates hangs on EditMode
 * and CurrentId in EditContext. m_oldName has to keep in step with them, since it exempts the
 * stored name from the duplicate check.
 */
#include "timetable/exam/frmCourseExamInfo.h"

#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "timetable/exam/ExamSchedules.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

Tfrmcourseexaminfo::Tfrmcourseexaminfo(QWidget *parent) : TfrmBaseInfoV(parent)
{
    setObjectName(QStringLiteral("frmcourseexaminfo"));
    setWindowTitle(GetLangText(S("考试日程信息")));
}

Tfrmcourseexaminfo::~Tfrmcourseexaminfo() = default;

void Tfrmcourseexaminfo::InitControls()
{
    TfrmBaseInfoV::InitControls();
    ModelName = QStringLiteral("course.exam.schedule");
    auto *form = new QFormLayout;
    auto spin = [this](const char *name, const char *caption, int min, int max, int start) {
        auto *s = new QSpinBox(pnlclient);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(min, max);
        s->setValue(start);
        s->setAccessibleName(S(caption));
        return s;
    };
    auto date = [this](const char *name, const char *caption) {
        auto *d = new QDateEdit(pnlclient);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setAccessibleName(S(caption));
        return d;
    };
    edtname = new QLineEdit(pnlclient);
    edtname->setObjectName(QStringLiteral("edtname"));
    edtname->setAccessibleName(S("考试日程名称"));
    form->addRow(S("考试日程名称"), edtname);
    edtexamdays = spin("edtexamdays", "考试天数", 1, 7, 3);
    form->addRow(S("考试天数"), edtexamdays);
    dtpstartdate = date("dtpstartdate", "开始日期");
    dtpenddate = date("dtpenddate", "结束日期");
    auto *dates = new QHBoxLayout;
    dates->addWidget(dtpstartdate);
    dates->addWidget(new QLabel(QStringLiteral("~"), pnlclient));
    dates->addWidget(dtpenddate);
    dates->addStretch(1);
    form->addRow(S("考试日期"), dates);
    edtmorningsessions = spin("edtmorningsessions", "上午场次", 1, 3, 2);
    edtafternoonsessions = spin("edtafternoonsessions", "下午场次", 1, 3, 1);
    edteveningsessions = spin("edteveningsessions", "晚上场次", 0, 3, 0);
    form->addRow(S("上午场次"), edtmorningsessions);
    form->addRow(S("下午场次"), edtafternoonsessions);
    form->addRow(S("晚上场次"), edteveningsessions);
    chkactive = new QCheckBox(S("启用"), pnlclient);
    chkactive->setObjectName(QStringLiteral("chkactive"));
    form->addRow(QString(), chkactive);
    ClientLayout->addLayout(form);
    ClientLayout->addStretch(1);

    const QDate today = QDate::currentDate();
    dtpstartdate->setDate(today);
    // Two days on matches the starting count of 3, as both ends are included.
    dtpenddate->setDate(today.addDays(2));
    // Only the day count moves the end date. After a change of the start date alone the two may
    // disagree, and ExamScheduleRefusals then holds the save back.
    connect(edtexamdays, &QSpinBox::valueChanged, this, [this] { edtexamdaysChange(); });
    WireEnterKey(edtname);
    resize(460, 340);
}

void Tfrmcourseexaminfo::edtexamdaysChange()
{
    // The start is day 1: a start on the 10th with 3 days ends on the 12th.
    if (edtexamdays->value() > 0)
        dtpenddate->setDate(dtpstartdate->date().addDays(edtexamdays->value() - 1));
}

TExamSchedule Tfrmcourseexaminfo::Schedule() const
{
    TExamSchedule s;
    // Id 0 makes SaveExamSchedule insert; only edit mode hands on the stored id.
    s.Id = EditContext->EditMode ? EditContext->CurrentId : 0;
    s.Name = edtname->text();
    s.StartDate = dtpstartdate->date();
    s.EndDate = dtpenddate->date();
    s.Days = edtexamdays->value();
    s.Counts =
        TExamCounts{edtmorningsessions->value(), edtafternoonsessions->value(), edteveningsessions->value()};
    s.Active = chkactive->isChecked();
    return s;
}

void Tfrmcourseexaminfo::LoadRecord()
{
    TfrmBaseInfoV::LoadRecord();
    TRemoteApi &api = *EditContext;
    chkContinue->setVisible(!api.EditMode);
    if (api.CurrentId <= 0 && !api.CopyFlag)
        return;
    // The id still names the source of the copy; at 0 the save cannot update that schedule.
    if (api.CopyFlag)
        api.CurrentId = 0;
    // The dates first: the day count moves the end date.
    const QSignalBlocker block(edtexamdays);
    // The blocker lasts to the end of the method. Without it, setting the day count would run
    // edtexamdaysChange and replace a stored end date that does not fit the count.
    edtname->setText(api.GetValueString(QStringLiteral("name")));
    const QDate start = ParseExamDate(api.GetValueString(QStringLiteral("start_date")));
    const QDate end = ParseExamDate(api.GetValueString(QStringLiteral("end_date")));
    if (start.isValid())
        dtpstartdate->setDate(start);
    if (end.isValid())
        dtpenddate->setDate(end);
    edtexamdays->setValue(api.GetValueInt(QStringLiteral("days")));
    edtmorningsessions->setValue(api.GetValueInt(QStringLiteral("morning_sessions")));
    edtafternoonsessions->setValue(api.GetValueInt(QStringLiteral("afternoon_sessions")));
    edteveningsessions->setValue(api.GetValueInt(QStringLiteral("evening_sessions")));
    chkactive->setChecked(api.GetValueInt(QStringLiteral("active")) == 1);
    // Trimmed, because the duplicate check works on trimmed names. Outside edit mode it is empty,
    // so that no stored name is exempt.
    m_oldName = api.EditMode ? edtname->text().trimmed() : QString();
}

void Tfrmcourseexaminfo::ResetForNew()
{
    TfrmBaseInfoV::ResetForNew();
    EditContext->EditMode = false;
    EditContext->CopyFlag = false;
    EditContext->CurrentId = 0;
    m_oldName.clear();
    // Of the fields, only the name is cleared here; this override leaves the dates, counts and
    // active box as they are for the next schedule.
    edtname->clear();
    edtname->setFocus();
}

void Tfrmcourseexaminfo::DoSave()
{
    TfrmBaseInfoV::DoSave();
    TRemoteApi &api = *EditContext;
    // Taken once, so the checks, the question and the write see the same values.
    const TExamSchedule s = Schedule();
    const QString refusals = ExamScheduleRefusals(api, s, m_oldName);
    if (!refusals.isEmpty()) {
        ShowTextWindow(refusals);
        return;
    }
    QList<int> dropped;
    // A new schedule has no items yet. For a stored one, cutting 3 days to 2 puts the items of day
    // 3 into dropped. A failed read ends the save, as the empty list would then prove nothing.
    if (s.Id > 0) {
        QString msg;
        if (!ExamItemsOutside(api, s.Id, s.Days, s.Counts, dropped, msg)) {
            ShowDatabaseError(msg);
            return;
        }
        if (!dropped.isEmpty() &&
            ConfirmDeclined(S("将删除超出范围的%1个考试项目，是否继续?").arg(dropped.size()), 0))
            return;
    }
    const int id = SaveExamSchedule(api, s, dropped);
    if (id <= 0)
        return;
    api.CurrentId = id;
    // s still holds the Id from before the save, so a value above 0 means an edit, which closes
    // the dialog at once.
    if (s.Id > 0) {
        api.SetResultString(QStringLiteral("name"), edtname->text());
        AcceptAndClose();
        return;
    }
    RecordAdded = true;
    // The dialog stays open for the next schedule. ResetForNew puts CurrentId back to 0, so that
    // the following save inserts again instead of updating the one just stored.
    if (chkContinue->isChecked()) {
        ResetForNew();
        return;
    }
    api.SetResultString(QStringLiteral("name"), edtname->text());
    AcceptAndClose();
}
