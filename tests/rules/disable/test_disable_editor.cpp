// The group editor of every forbidden-slot kind: names and object lists of
// one, two and four objects, edit dropping an object, copy, picking twice,
// the proposed order and the refusal without objects.
#include "DisableRuleFixture.h"

#include "core/data/DatasetHelpers.h"
#include "core/remote/RemoteApi.h"
#include "rules/disable/DisableRuleEditor.h"

#include <QCheckBox>
#include <QSpinBox>

#include <memory>

namespace
{

// The test parameter is the kind's code, so each TEST_P body runs once per kind listed at the
// instantiation below.
class DisableEditor : public DisableRuleFixture, public ::testing::WithParamInterface<int>
{
protected:
    // The lookup result is dereferenced unchecked, so the parameter has to be a registered kind
    // code.
    const TDisableKind &kind() { return *FindDisableKind(GetParam()); }

    // The editor shown as the view opens it: new (mode 0), edit (1) or copy
    // (2) of a stored rule.
    std::unique_ptr<TDisableRuleEditor> open(int mode, int id = 0)
    {
        std::unique_ptr<TDisableRuleEditor> dlg(CreateForm<TDisableRuleEditor>(kind()));
        if (mode != 0) {
            TRemoteApi api;
            TQMemTable list;
            EXPECT_TRUE(LoadDisableRuleList(api, list, GetParam()));
            // The list must stand on the wanted rule before it is handed to LoadValuesFromDataset
            // below.
            EXPECT_TRUE(list.Locate(QStringLiteral("id"), QVariant(id)));
            // True selects copy and false selects edit. The source id is set in both cases, yet
            // the copy test finds CurrentId at 0 once the editor is open.
            dlg->EditContext->SetEditMode(mode == 2);
            dlg->EditContext->CurrentId = id;
            dlg->EditContext->LoadValuesFromDataset(&list, false);
        }
        // Shown without a modal loop, so the test can press the buttons by calling their handlers
        // and then look at isVisible and result.
        dlg->show();
        return dlg;
    }
    // A new rule of the first n objects; answers its id.
    int saveNew(int n)
    {
        auto dlg = open(0);
        TQMemTable rows;
        picked(GetParam(), n, rows);
        dlg->MergeObjects(rows);
        dlg->btnokClick();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        // The highest id is taken as the new rule, which relies on new ids being larger than the
        // stored ones.
        return value(S("select max(id) from course_disable")).toInt();
    }
    // Covers from up to but not including to: labels(0, 2) joins the labels of objects 0 and 1.
    QString labels(int from, int to)
    {
        QStringList out;
        for (int i = from; i < to; ++i)
            out << label(GetParam(), i);
        return out.join(QLatin1Char(';'));
    }
    // Reads the ids in sequence order, so comparing two rules checks the order of their objects as
    // well as the set.
    QString objectIds(int rule)
    {
        QString field;
        GetDisableObjectField(GetParam(), field);
        return rows(S("select %1 from course_disable_object where order_id=%2 order by sequence")
                        .arg(field)
                        .arg(rule))
            .join(QLatin1Char(','));
    }
};

} // namespace

TEST_P(DisableEditor, NamesListsEditCopyAndPickingTwice)
{
    const int code = GetParam();
    struct Case {
        int Objects;
        QString Name;
    };
    // The expected name ends in 等等 from two objects on, even though both are named. With four
    // objects it stops after the third label, while disable_object_list below still holds all
    // four.
    const Case cases[] = {{1, labels(0, 1)}, {2, labels(0, 2) + S("等等")}, {4, labels(0, 3) + S("等等")}};
    QList<int> ids;
    for (const Case &c : cases) {
        const int id = saveNew(c.Objects);
        ids << id;
        EXPECT_EQ(
            rows(S("select name,disable_object_list,disable_type,active from course_disable where id=%1")
                     .arg(id)),
            QStringList{c.Name + QLatin1Char('|') + labels(0, c.Objects) + S("|%1|1").arg(code)})
            << c.Objects;
    }

    // Edit the four-object rule: the stored names come back, one row goes.
    {
        auto dlg = open(1, ids.last());
        EXPECT_FALSE(dlg->chkContinue->isVisible());
        ASSERT_EQ(dlg->dsmain->RecordCount(), 4);
        // Record numbers start at 1, so this is the object with label index 1; indexes 0, 2 and 3
        // are expected to remain.
        dlg->dsmain->SetRecNo(2);
        dlg->dsmain->Edit();
        // Deleting goes by the checked column, so the tick is posted to the row before the button
        // handler runs.
        dlg->dsmain->FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
        dlg->dsmain->Post();
        dlg->btndeleteClick();
        ASSERT_EQ(dlg->dsmain->RecordCount(), 3);
        dlg->btnokClick();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    }
    const QStringList kept{label(code, 0), label(code, 2), label(code, 3)};
    EXPECT_EQ(
        value(S("select disable_object_list from course_disable where id=%1").arg(ids.last())).toString(),
        kept.join(QLatin1Char(';')));
    EXPECT_EQ(count(S("course_disable_object"), S("order_id=%1").arg(ids.last())), 3);

    // Copy: a new rule with the same objects, the source untouched.
    {
        auto dlg = open(2, ids.last());
        // With no current id the save has to create a rule instead of updating the source.
        EXPECT_EQ(dlg->EditContext->CurrentId, 0);
        dlg->btnokClick();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    }
    const int copy = value(S("select max(id) from course_disable")).toInt();
    EXPECT_GT(copy, ids.last());
    EXPECT_EQ(objectIds(copy), objectIds(ids.last()));
    // Three rules saved by the loop plus the copy make four; editing added none.
    EXPECT_EQ(count(S("course_disable")), 4 + 1); // the school-wide rule too

    // Picking objects already listed adds nothing twice.
    auto dlg = open(0);
    // The two tables overlap in the first two objects, so 2 + 3 picked rows must leave 3 in the
    // list.
    TQMemTable two, three;
    picked(code, 2, two);
    picked(code, 3, three);
    dlg->MergeObjects(two);
    dlg->MergeObjects(three);
    EXPECT_EQ(dlg->dsmain->RecordCount(), 3);
}

TEST_P(DisableEditor, ProposesTheNextOrderOverAllKindsAndRefusesWithoutObjects)
{
    // The highest order, 41, belongs to kind 1008 and kind 1002 has 7. Expecting 42 whichever kind
    // is open shows that the maximum is taken across kinds.
    exec(S("insert into course_disable(id,name,disable_type,sequence) "
           "values(900,'x',1008,41),(901,'y',1002,7)"));
    auto dlg = open(0);
    EXPECT_EQ(dlg->edtsequence->value(), 42);
    EXPECT_TRUE(dlg->chkactive->isChecked());
    EXPECT_TRUE(dlg->chkContinue->isVisible());
    const int before = count(S("course_disable"));
    dlg->btnokClick();
    // Comparing the whole list also proves that exactly one box appeared.
    EXPECT_EQ(boxes, QStringList{S("● %1\r\n").arg(S(kind().NoObjectRefusal))});
    EXPECT_EQ(count(S("course_disable")), before);
    EXPECT_TRUE(dlg->isVisible());

    // "保存后继续新增": saved, emptied, still open.
    TQMemTable one;
    picked(GetParam(), 1, one);
    dlg->MergeObjects(one);
    dlg->chkContinue->setChecked(true);
    dlg->btnokClick();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(count(S("course_disable")), before + 1);
    EXPECT_FALSE(HasRecords(dlg->dsmain.get()));
    // The order is proposed afresh after the save: the rule just stored took 42, so the next is
    // 43.
    EXPECT_EQ(dlg->edtsequence->value(), 43);
    EXPECT_TRUE(dlg->RecordAdded);
}

// The code itself becomes the test name suffix; it is unique per kind and made of digits, which
// GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(SevenKinds, DisableEditor,
                         ::testing::Values(DisableKind::Class, DisableKind::ClassHours, DisableKind::Course,
                                           DisableKind::ClassTeacher, DisableKind::Teacher,
                                           DisableKind::TeacherGroup, DisableKind::Place),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param);
                         });

using DisableEditorFailures = DisableRuleFixture;

TEST_F(DisableEditorFailures, AnObjectDeletedElsewhereFailsTheSaveAndWritesNothing)
{
    std::unique_ptr<TDisableRuleEditor> dlg(
        CreateForm<TDisableRuleEditor>(*FindDisableKind(DisableKind::Class)));
    dlg->show();
    TQMemTable rows;
    picked(DisableKind::Class, 2, rows);
    dlg->MergeObjects(rows);
    // The class goes after it was merged, so the editor still lists a row whose object no longer
    // exists.
    exec(S("delete from school_class where id=2002"));
    const int before = count(S("course_disable"));
    dlg->btnokClick();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(count(S("course_disable")), before);
    // Class 2001 still exists, yet it gets no row either: one missing object cancels the whole
    // save.
    EXPECT_EQ(count(S("course_disable_object")), 0);
    // Stops here on a wrong count, because first() on an empty list is not allowed.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first(), S("● 【初一2班】已在其他窗口删除，操作被取消\r\n"));

    // The edited rule itself deleted elsewhere: no orphan object rows.
    exec(S("insert into course_disable(id,name,disable_type,sequence,active) values(1500,'初一1班',1002,1,1);"
           "insert into course_disable_object(order_id,class_id,sequence) values(1500,2001,1);"));
    std::unique_ptr<TDisableRuleEditor> edit(
        CreateForm<TDisableRuleEditor>(*FindDisableKind(DisableKind::Class)));
    TQMemTable list;
    TRemoteApi api;
    ASSERT_TRUE(LoadDisableRuleList(api, list, DisableKind::Class));
    edit->EditContext->SetEditMode(false);
    edit->EditContext->CurrentId = 1500;
    edit->EditContext->LoadValuesFromDataset(&list, false);
    edit->show();
    ASSERT_EQ(edit->dsmain->RecordCount(), 1);
    // Both the rule and its object rows vanish after loading, while class 2001 stays, so the
    // refusal must come from the missing rule.
    exec(S(
        "delete from course_disable where id=1500; delete from course_disable_object where order_id=1500;"));
    edit->btnokClick();
    // The box from the first refusal is still in the list, hence last().
    EXPECT_EQ(boxes.last(), S("● 【初一1班】已在其他窗口删除，操作被取消\r\n"));
    EXPECT_EQ(count(S("course_disable_object")), 0);
    EXPECT_EQ(count(S("course_disable"), S("id=1500")), 0);
}
