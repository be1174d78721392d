/*
 * Maps view ids to captions and form class names, and class names to factories, then builds the
 * forms and shows them as pages or modal windows. All functions share the one TRegistry behind
 * Reg(), which has no lock. An opening call looks the id up, and CreateViewForm runs the class's
 * factory or falls back to TfrmPendingView. OpenViewPage passes that step to the host as a
 * callback, so no form is made when a page of the class is re-used. The host has to be set before
 * pages can open; ShowViewModal does without it.
 */
#include "shell/registry/ViewRegistry.h"

#include "core/notice/ViewNotice.h"
#include "core/task/TaskEvents.h"
#include "shell/pages/QPages.h"
#include "shell/registry/frmPendingView.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QPointer>

#include <memory>

namespace
{
// Order exists because a QHash keeps no insertion order. Host is a QPointer, so ViewPageHost gives
// null again once the host widget is destroyed.
struct TRegistry {
    QHash<int, TUIData> Views;
    QList<int> Order;
    QHash<QString, TViewFactory> Classes;
    QPointer<TQPages> Host;
};

TRegistry &Reg()
{
    // Created at the first call, so registrations work however early they run, even from another
    // file's static initialiser.
    static TRegistry r;
    return r;
}

const char *const TagProperty = "Tag";
// TQPages writes and searches the same property under its own literal, so a rename has to be made
// in both files.
const char *const ClassProperty = "viewClass";
} // namespace

void RegisterView(int id, const QString &formClass, const QString &caption, const QString &name)
{
    TRegistry &r = Reg();
    // Leaving before the append also keeps Order free of duplicates, which makes a second
    // RegisterViews call harmless.
    if (r.Views.contains(id))
        return;
    r.Views.insert(id, TUIData{name, caption, id, formClass});
    r.Order.append(id);
}

void RegisterViews()
{
    struct Row {
        int id;
        const char *caption;
        const char *cls;
    };
    // Columns are id, caption, class, while RegisterView takes the class before the caption. A row
    // with an empty class still has a caption to look up, but ShowViewModal and OpenViewPage
    // refuse it. Class names are plain ASCII; captions need the UTF-8 conversion below.
    static const Row rows[] = {
        {100076, "系统模型", "Tfrmirmodel"},
        {100077, "模型字段", "Tfrmmodelfields"},
        {100078, "打印模板", "Tfrmprinttemplate"},
        {100079, "模板字段", "Tfrmreportfields"},
        {100101, "学校课表信息", "TfrmSetttingPlanTime"},
        {100102, "教师名单", "Tfrmselcourseteacher"},
        {100103, "课程设置", "Tfrmselcourse"},
        {100104, "班级设置", "Tfrmselschoolclass"},
        {100105, "教室场地设置", "Tfrmselcourseplace"},
        {100055, "初始化数据", ""},
        {100118, "导入模板路径", ""},
        {100119, "填写导入模板", ""},
        {100112, "一键导入数据", ""},
        {100121, "合班设置", "Tfrmselcourseclassmerge"},
        {100122, "跨班连堂", "Tfrmselcoursecrossclassconsecutive"},
        {100321, "教师特殊设置", "Tfrmselcourseteacherlimit"},
        {100322, "班级课程特殊设置", "Tfrmselcoursehourslimit"},
    };
    for (const Row &row : rows)
        RegisterView(row.id, QString::fromLatin1(row.cls), QString::fromUtf8(row.caption));
    // Run last, so the report ids follow the ones above in RegisteredViewIds.
    RegisterReportViews();
}

void RegisterReportViews()
{
    struct Row {
        int id;
        const char *caption;
        const char *cls;
    };
    static const Row rows[] = {
        {100111, "教学授课计划", "Tfrmcourseclasshours"},
        {100301, "班级禁排固排", "Tfrmcourseclassdisablefixed"},
        {100302, "班级课程禁排", "Tfrmcourseclasshoursdisable"},
        {100303, "课程禁排设置", "Tfrmcoursecoursedisable"},
        {100304, "教研组禁排设置", "Tfrmcourseteachergroupdisable"},
        {100305, "教师禁排设置", "Tfrmcourseteacherdisable"},
        {100306, "班主任禁排设置", "Tfrmcourseclassteacherdisable"},
        {100307, "场地禁排设置", "Tfrmcourseplacedisable"},
        {100311, "教师互斥设置", "Tfrmcourseteachermutex"},
        {100312, "课程互斥设置", "Tfrmcoursecoursemutex"},
        {100313, "场地互斥设置", "Tfrmcourseplacemutex"},
        {100314, "教师节次互斥", "Tfrmcourseteachersectionmutex"},
        {100315, "课程节次互斥", "Tfrmcoursecoursesectionmutex"},
        {100316, "场地节次互斥", "Tfrmcourseplacesectionmutex"},
        {100601, "班级教师双表固排", "Tfrmclassteacherpreschedule"},
        {100602, "班级单表固排", "Tfrmclasspreschedule"},
        {100603, "教师单表固排", "Tfrmteacherpreschedule"},
        {100651, "班级教师总表固排", "Tfrmclassteacherglobalpre"},
        {100691, "全校自动排课", "Tfrmautocourseschedule"},
        {101101, "班级教师双表调课", "Tfrmclassteacherschedule"},
        {101102, "班级单表调课", "Tfrmclassschedule"},
        {101103, "教师单表调课", "Tfrmteacherschedule"},
        {101141, "班级课表查询", "Tfrmclassschedulequery"},
        {101142, "教师课表查询", "Tfrmteacherschedulequery"},
        {101143, "场地课表查询", "Tfrmplaceschedulequery"},
        {101161, "临时调课", "Tfrmcoursetimetableadjust"},
        {101162, "临时调课查询", "Tfrmcoursetimetableadjustquery"},
        {101166, "临时代课", "Tfrmcoursetimetabletakeover"},
        {101167, "临时代课查询", "Tfrmcoursetimetabletakeoverquery"},
        {102101, "全校班级课程总表", "Tfrmschoolclasshourscount"},
        {102102, "全校教师课程总表", "Tfrmschoolteacherhourscount"},
        {102103, "全校场地课程总表", "Tfrmschoolplacehourscount"},
        {102151, "教师上课查询", "Tfrmteacherhourscount"},
        {102152, "教师任课查询", "Tfrmcourseclasshourscount"},
        {102153, "教师工作量统计", "Tfrmteacherworkcount"},
        {103101, "考试日程管理", "Tfrmcourseexam"},
        {103105, "日程项目设置", "Tfrmcourseexamtype"},
    };
    for (const Row &row : rows)
        RegisterView(row.id, QString::fromLatin1(row.cls), QString::fromUtf8(row.caption));
}

bool IsViewRegistered(int id)
{
    return Reg().Views.contains(id);
}

QString GetViewCaption(int id)
{
    const auto it = Reg().Views.constFind(id);
    return it == Reg().Views.cend() ? QString() : it->Caption;
}

QList<int> RegisteredViewIds()
{
    return Reg().Order;
}

// The pointer leads into the hash and holds only until the next RegisterView, which may move the
// entries. Copy what is needed for longer.
const TUIData *FindViewData(int id)
{
    const auto it = Reg().Views.constFind(id);
    return it == Reg().Views.cend() ? nullptr : &*it;
}

void RegisterViewClass(const QString &className, TViewFactory factory)
{
    // An empty name, an empty factory or a name already taken is dropped without notice;
    // HasViewClass tells whether a class is there.
    if (className.isEmpty() || !factory || Reg().Classes.contains(className))
        return;
    Reg().Classes.insert(className, std::move(factory));
}

bool HasViewClass(const QString &className)
{
    return Reg().Classes.contains(className);
}

int ViewTag(const QObject *form)
{
    // An unset property converts to 0, the same answer as for a null form.
    return form ? form->property(TagProperty).toInt() : 0;
}

void SetViewTag(QObject *form, int id)
{
    if (form)
        form->setProperty(TagProperty, id);
}

QString ViewClassOf(const QObject *form)
{
    return form ? form->property(ClassProperty).toString() : QString();
}

// Drops one leading T and appends the first free number, looking only at the owner's direct
// children. "Tfrmirmodel" becomes "frmirmodel1", or "frmirmodel2" if the owner has a child of the
// first name. Without an owner the number is 1 each time, so the name is not unique then.
QString MakeUniqueComponentName(const QObject *owner, const QString &baseName)
{
    QString result = baseName;
    if (result.size() > 1 && result.startsWith(QLatin1Char('T')))
        result.remove(0, 1);
    int n = 1;
    if (owner) {
        while (owner->findChild<QObject *>(result + QString::number(n), Qt::FindDirectChildrenOnly))
            ++n;
    }
    return result + QString::number(n);
}

QWidget *CreateViewForm(const QString &formClass, int id, QWidget *parent)
{
    if (formClass.isEmpty())
        return nullptr;
    const auto it = Reg().Classes.constFind(formClass);
    QWidget *form = nullptr;
    if (it != Reg().Classes.cend())
        form = (*it)(parent);
    else
        form = new TfrmPendingView(formClass, GetViewCaption(id), parent);
    if (!form)
        return nullptr;
    // The form is still a bare pointer here, so it is freed before an exception travels on.
    try {
        form->setProperty(ClassProperty, formClass);
        // A form that named itself gets a number and its tag; an unnamed one gets no tag here, but
        // OpenViewPage sets it afterwards in either case.
        if (!form->objectName().isEmpty()) {
            form->setObjectName(MakeUniqueComponentName(nullptr, form->objectName()));
            SetViewTag(form, id);
        } else {
            form->setObjectName(MakeUniqueComponentName(nullptr, QStringLiteral("GlimVcl_")));
        }
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}

void SetViewPageHost(TQPages *host)
{
    Reg().Host = host;
}

TQPages *ViewPageHost()
{
    return Reg().Host;
}

bool ShowViewModal(int id)
{
    const TUIData *data = FindViewData(id);
    if (!data || data->FormClass.isEmpty())
        return false;
    // Made without a parent, so the unique_ptr is its owner and frees it on return. The result
    // says that the view was shown, not how a dialog ended.
    std::unique_ptr<QWidget> form(CreateViewForm(data->FormClass, id));
    if (!form)
        return false;
    if (auto *dlg = qobject_cast<QDialog *>(form.get())) {
        dlg->setWindowModality(Qt::ApplicationModal);
        dlg->exec();
    } else {
        // A plain widget runs as a window of its own until it is closed.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Set before show, because Qt does not apply a new modality to a window that is already
        // visible.
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        QPointer<QWidget> guard = form.get();
        // WaitForMoreEvents sleeps until an event comes, so waiting for the window to close does
        // not keep the processor busy.
        while (guard && guard->isVisible())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QWidget *OpenViewPage(int id, int param, bool flagA, const QString &caption, bool newInstance)
{
    const TUIData *data = FindViewData(id);
    TQPages *host = ViewPageHost();
    if (!data || data->FormClass.isEmpty() || !host)
        return nullptr;
    const QString pageCaption = caption.isEmpty() ? data->Caption : caption;
    // Caption and class are copied, as the data pointer may not outlast registrations made while
    // the page opens.
    const QString cls = data->FormClass;
    QWidget *form = host->OpenPage(
        cls, [cls, id](QWidget *parent) { return CreateViewForm(cls, id, parent); }, pageCaption,
        newInstance);
    if (!form)
        return nullptr;
    // Pages are found by class, so a re-used one takes the id it was opened for last.
    SetViewTag(form, id);
    if (param > 0) {
        // Events already queued, such as those from showing the page, are handled before the
        // notice is posted. With param at 0 or below no notice is sent, whatever the flags say.
        QCoreApplication::processEvents();
        const int code = flagA && newInstance ? ViewCode::OpenedFlaggedNewInstance
                         : flagA              ? ViewCode::OpenedFlagged
                         : newInstance        ? ViewCode::OpenedNewInstance
                                              : ViewCode::OpenedWithParam;
        // param goes in the fourth argument, where BroadcastToPages passes 0; the code is sent as
        // both the second and the last.
        PostMessageTo(QPointer<QObject>(form),
                      new TPostedMessage(WinMsg::ViewNotice, code, QString(), param, code));
    }
    return form;
}

QList<int> ExceptLocalMenuIds()
{
    // Neither sorted nor limited to registered ids: 1095 is in neither table above.
    return {1095,   109501, 2052,   109502, 1028,   100042, 100043, 100076, 100077,
            100079, 100078, 100651, 100652, 100653, 100692, 101121, 101122, 101123,
            102153, 103101, 103103, 103105, 103131, 103141, 103161};
}

QString BuildExceptLocalMenuFilter()
{
    QString text;
    bool first = true;
    // Only the first term goes without "and": the text starts " ui_view_id <> 1095  and
    // ui_view_id <> 109501 ". It has no brackets and no leading keyword, so whoever builds the
    // query has to join it in.
    for (int id : ExceptLocalMenuIds()) {
        text += (first ? QStringLiteral(" ui_view_id <> %1 ") : QStringLiteral(" and  ui_view_id <> %1 "))
                    .arg(id);
        first = false;
    }
    return text;
}
