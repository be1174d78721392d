/*
 * Lets the user put together one plan line: course, teacher, place and week type. Three combo
 * boxes offer choices from their own memory tables, and the key of each choice is kept in a member
 * beside the text shown. A key is set by the drop-down, the search picker or SetLine, and falls
 * back to 0 when its box is emptied. DoSave only checks the required keys and closes; the caller
 * then reads the result with Line().
 */
#include "schooldata/plan/CourseTeacherPlaceInfo.h"

#include "controls/GridComboBox.h"
#include "core/data/DatasetHelpers.h"
#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/lang/LangText.h"
#include "core/notice/Messages.h"
#include "core/remote/RemoteApi.h"
#include "shell/session/Lookups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

Tfrmcourseteacherplaceinfo::Tfrmcourseteacherplaceinfo(QWidget *parent)
    : TfrmBaseInfoV(parent), dscourse(std::make_unique<TQMemTable>()),
      dsteacher(std::make_unique<TQMemTable>()), dsplace(std::make_unique<TQMemTable>())
{
    setWindowTitle(GetLangText(S("课程教师信息")));
}

// Defaulted where TQMemTable is a complete type, which the owned tables need for their
// destruction.
Tfrmcourseteacherplaceinfo::~Tfrmcourseteacherplaceinfo() = default;

void Tfrmcourseteacherplaceinfo::InitControls()
{
    TfrmBaseInfoV::InitControls();
    // A line is kept by the editor that opened the dialog: one at a time.
    chkContinue->setVisible(false);
    auto *form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    // Builds one labelled combo box. It captures form by reference, so it can only be used inside
    // this method.
    auto chooser = [&](const char *name, const char *label) {
        auto *c = new TGridComboBox(pnlclient);
        c->setObjectName(QString::fromLatin1(name));
        c->setAccessibleName(GetLangText(S(label)));
        c->SetLikeWord(QStringLiteral("%%"));
        c->setMinimumWidth(220);
        form->addRow(GetLangText(S(label)), c);
        return c;
    };
    cbbcourse = chooser("cbbcourse", "课程名称");
    cbbteacher = chooser("cbbteacher", "任课教师");
    cbbplace = chooser("cbbplace", "场地名称");
    cbbweeknum = new QComboBox(pnlclient);
    cbbweeknum->setObjectName(QStringLiteral("cbbweeknum"));
    cbbweeknum->setAccessibleName(GetLangText(S("单双周")));
    // The item data is the WeekNum of the line: 0 for the blank entry, 1 for odd weeks, 2 for even
    // weeks. SetLine and Line go by this data and not by the translated text.
    cbbweeknum->addItem(QStringLiteral("  "), 0);
    cbbweeknum->addItem(GetLangText(S("单周")), 1);
    cbbweeknum->addItem(GetLangText(S("双周")), 2);
    cbbweeknum->setCurrentIndex(0);
    form->addRow(GetLangText(S("单双周")), cbbweeknum);
    ClientLayout->addLayout(form);
    ClientLayout->addStretch(1);

    // The lists are loaded here with firstLoad true; later reloads, by refresh or after a search,
    // pass false.
    LoadCourseChoices(true);
    LoadTeacherChoices(true);
    LoadPlaceChoices(true);
    connect(cbbcourse, &QLineEdit::textChanged, this, [this] { cbbcourseChange(); });
    connect(cbbteacher, &QLineEdit::textChanged, this, [this] { cbbteacherChange(); });
    connect(cbbplace, &QLineEdit::textChanged, this, [this] { cbbplaceChange(); });
    connect(cbbcourse, &TGridComboBox::ResultClick, this, [this] { cbbcourseResultClick(); });
    connect(cbbteacher, &TGridComboBox::ResultClick, this, [this] { cbbteacherResultClick(); });
    connect(cbbplace, &TGridComboBox::ResultClick, this, [this] { cbbplaceResultClick(); });
    connect(cbbcourse, &TGridComboBox::SearchClick, this, [this] { cbbcourseSearchClick(); });
    connect(cbbteacher, &TGridComboBox::SearchClick, this, [this] { cbbteacherSearchClick(); });
    connect(cbbplace, &TGridComboBox::SearchClick, this, [this] { cbbplaceSearchClick(); });
    connect(cbbcourse, &TGridComboBox::RefreshClick, this, [this] { LoadCourseChoices(false); });
    connect(cbbteacher, &TGridComboBox::RefreshClick, this, [this] { LoadTeacherChoices(false); });
    connect(cbbplace, &TGridComboBox::RefreshClick, this, [this] { LoadPlaceChoices(false); });
    WireEnterKey(cbbweeknum);
    resize(420, 260);
}

void Tfrmcourseteacherplaceinfo::LoadCourseChoices(bool firstLoad)
{
    // The condition keeps public courses out of the list.
    LoadCourseLookup(*EditContext, *dscourse, cbbcourse, QStringLiteral("is_public_course =0 "), firstLoad);
}

void Tfrmcourseteacherplaceinfo::LoadTeacherChoices(bool firstLoad)
{
    LoadTeacherLookupCopy(*EditContext, *dsteacher, cbbteacher, QStringLiteral("1=1"), firstLoad);
}

void Tfrmcourseteacherplaceinfo::LoadPlaceChoices(bool firstLoad)
{
    LoadPlaceLookup(*EditContext, *dsplace, cbbplace, QStringLiteral("1=1"), firstLoad);
}

// The caption goes first, because an empty one can trigger cbbcourseChange, which would otherwise
// wipe the key just set. ChooseTeacher and ChoosePlace keep the same order.
void Tfrmcourseteacherplaceinfo::ChooseCourse(int id, const QString &name)
{
    cbbcourse->SetCaption(name);
    m_courseKey = id;
}

// The group belongs to the teacher and has no box of its own, so it is kept in members and must
// change together with the teacher key.
void Tfrmcourseteacherplaceinfo::ChooseTeacher(int id, const QString &name, int groupId,
                                               const QString &groupName)
{
    cbbteacher->SetCaption(name);
    m_teacherKey = id;
    m_teacherGroupKey = groupId;
    m_teacherGroupName = groupName;
}

void Tfrmcourseteacherplaceinfo::ChoosePlace(int id, const QString &name)
{
    cbbplace->SetCaption(name);
    m_placeKey = id;
}

void Tfrmcourseteacherplaceinfo::SetLine(const TPlanLine &line)
{
    // The combo boxes are null until the controls are created.
    EnsureCreated();
    ChooseCourse(line.CourseId, line.CourseName);
    ChooseTeacher(line.TeacherId, line.TeacherName, line.TeacherGroupId, line.TeacherGroupName);
    ChoosePlace(line.PlaceId, line.PlaceName);
    // findData gives -1 for a week number that is not offered, and the blank entry is chosen then:
    // 2 selects index 2, while 7 falls back to index 0.
    const int week = cbbweeknum->findData(line.WeekNum);
    cbbweeknum->setCurrentIndex(week < 0 ? 0 : week);
}

// Combines the stored keys with the texts in the boxes. It does not check them, so the result is
// meant to be read after DoSave has accepted.
TPlanLine Tfrmcourseteacherplaceinfo::Line() const
{
    TPlanLine l;
    l.CourseId = m_courseKey;
    l.CourseName = cbbcourse->text();
    l.TeacherId = m_teacherKey;
    l.TeacherName = cbbteacher->text();
    l.TeacherGroupId = m_teacherGroupKey;
    l.TeacherGroupName = m_teacherGroupName;
    l.PlaceId = m_placeKey;
    // The place is optional. Text typed without choosing a place has key 0 and is left out, so a
    // place name does not appear without its id.
    l.PlaceName = m_placeKey > 0 ? cbbplace->text() : QString();
    l.WeekNum = cbbweeknum->currentData().toInt();
    return l;
}

void Tfrmcourseteacherplaceinfo::cbbcourseChange()
{
    if (cbbcourse->text().trimmed().isEmpty())
        m_courseKey = 0;
}

// The teacher and the place forget their keys with their texts, like the
// course: a cleared box never saves the record it showed before.
void Tfrmcourseteacherplaceinfo::cbbteacherChange()
{
    if (cbbteacher->text().trimmed().isEmpty()) {
        m_teacherKey = 0;
        m_teacherGroupKey = 0;
        m_teacherGroupName.clear();
    }
}

void Tfrmcourseteacherplaceinfo::cbbplaceChange()
{
    if (cbbplace->text().trimmed().isEmpty())
        m_placeKey = 0;
}

void Tfrmcourseteacherplaceinfo::cbbcourseResultClick()
{
    // With an empty list there is no record to read, and the earlier key stays.
    if (!HasRecords(dscourse.get()))
        return;
    cbbcourse->SyncListRecord();
    m_courseKey = CurrentIntOf(*dscourse, "id");
}

void Tfrmcourseteacherplaceinfo::cbbteacherResultClick()
{
    if (!HasRecords(dsteacher.get()))
        return;
    cbbteacher->SyncListRecord();
    m_teacherKey = CurrentIntOf(*dsteacher, "id");
    // Read from the same record as the teacher id, so that teacher and group stay a pair.
    m_teacherGroupKey = CurrentIntOf(*dsteacher, "teacher_group_id");
    m_teacherGroupName = CurrentTextOf(*dsteacher, "teacher_group_name");
}

void Tfrmcourseteacherplaceinfo::cbbplaceResultClick()
{
    if (!HasRecords(dsplace.get()))
        return;
    cbbplace->SyncListRecord();
    m_placeKey = CurrentIntOf(*dsplace, "id");
}

namespace
{
// The id, name, group id and group name a list picker handed back.
struct TPicked {
    // 0 means that the picker gave no id. DoSave refuses such a course or teacher, while a place
    // may stay at 0.
    int Id = 0;
    QString Name;
    int GroupId = 0;
    QString GroupName;
};

// Matches by name, so the order of the parameters does not matter. Other names are ignored, and
// fields that are absent keep their defaults.
TPicked picked(const TSqlParams &params)
{
    TPicked p;
    for (const TSqlParam &v : params) {
        if (v.Name == QLatin1String("id"))
            p.Id = v.Value.toInt();
        else if (v.Name == QLatin1String("name"))
            p.Name = v.Value.toString();
        else if (v.Name == QLatin1String("teacher_group_id"))
            p.GroupId = v.Value.toInt();
        else if (v.Name == QLatin1String("teacher_group_name"))
            p.GroupName = v.Value.toString();
    }
    return p;
}
} // namespace

// A cancelled pick leaves the course as it was, but the list is reloaded either way. The place and
// teacher searches work alike.
void Tfrmcourseteacherplaceinfo::cbbcourseSearchClick()
{
    TSqlParams params;
    if (PickCourses(params)) {
        const TPicked p = picked(params);
        ChooseCourse(p.Id, p.Name);
    }
    LoadCourseChoices(false);
}

void Tfrmcourseteacherplaceinfo::cbbteacherSearchClick()
{
    TSqlParams params;
    if (PickTeachers(params)) {
        const TPicked p = picked(params);
        // The group comes from the picker itself, so this does not depend on the teacher being in
        // the loaded list.
        ChooseTeacher(p.Id, p.Name, p.GroupId, p.GroupName);
    }
    LoadTeacherChoices(false);
}

void Tfrmcourseteacherplaceinfo::cbbplaceSearchClick()
{
    TSqlParams params;
    if (PickPlaces(params)) {
        const TPicked p = picked(params);
        ChoosePlace(p.Id, p.Name);
    }
    LoadPlaceChoices(false);
}

// Checks the keys and not the texts: a name typed without choosing an entry still has key 0 and is
// refused. Both messages are gathered first, so one window names everything that is missing.
void Tfrmcourseteacherplaceinfo::DoSave()
{
    QString message;
    if (m_courseKey < 1)
        message += BulletLine(GetLangText(S("课程名称不能为空，操作被取消")));
    if (m_teacherKey < 1)
        message += BulletLine(GetLangText(S("教师名称不能为空，操作被取消")));
    if (!message.isEmpty()) {
        ShowTextWindow(message);
        return;
    }
    // Nothing is written to storage here; accepting only tells the caller that Line() can be taken
    // over.
    AcceptAndClose();
}
