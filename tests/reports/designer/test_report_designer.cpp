// The report designer driven as a user would: opened from the report
// manager on the built-in class timetable, edited with mouse and keys,
// saved through the report service and opened again.
#include "reports/service/ServiceFixture.h"

#include "core/db/LocalSQL.h"
#include "core/notice/Messages.h"
#include "reports/designer/DesignCanvas.h"
#include "reports/designer/DesignFieldTree.h"
#include "reports/designer/DesignPropertyPanel.h"
#include "reports/designer/DesignerViews.h"
#include "reports/designer/TfrmReportDesigner.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportTemplateIO.h"
#include "reports/manage/Tfrmprinttemplate.h"
#include "reports/service/ReportUi.h"
#include "shell/baseforms/BaseToolsBar.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include <functional>

namespace
{

// The category whose default template SetUp looks up and which the report manager must have
// selected before its design button is clicked.
const QString kClass = QStringLiteral("classtimetable");
constexpr double mm = kReportUnitsPerMm;

// Records like the others but opens the real designer.
class TDesignerUi : public TReportRecorder
{
public:
    void Design(int templateId, const QString &caption) override
    {
        // Recorded first because the next call opens a modal window and comes back only when it
        // closes; the other way round, the request would be missing from Designs while a test
        // works in the designer.
        TReportRecorder::Design(templateId, caption);
        TWidgetReportUi().Design(templateId, caption);
    }
};

// Connects the service to a real designer window while message boxes are replaced by a list and a
// preset answer. Tests reach the window through whileOpen, because opening it blocks, and read the
// result back from the database with stored().
class ReportDesigner : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        RegisterReportDesignerViews();
        auto recorder = std::make_unique<TDesignerUi>();
        // Taken before the move, since the unique_ptr is empty once the service owns the recorder.
        ui = recorder.get();
        service->SetUi(std::move(recorder));
        // Message boxes never open: their text is collected and the current value of answer is
        // returned. It is read when the message comes, so a test can set it while the designer is
        // already open.
        SetMessageWindows({[this](const QString &t, const QString &, int) {
                               messages << t;
                               return answer;
                           },
                           {}});
        // The id of the category's default template; a result of 0 or less means there is nothing
        // to open, so the test stops here.
        seeded = reportInt(QStringLiteral("select id from reportsource where category=:c and bdefault=1"),
                           {{QStringLiteral("c"), kClass}});
        ASSERT_GT(seeded, 0);
    }
    void TearDown() override
    {
        // The handler captured this fixture, so it has to be replaced before the fixture goes
        // away.
        SetMessageWindows({});
        ServiceFixture::TearDown();
    }

    // Runs body on the designer while it is open modally, then closes it
    // (answering "no" if it still asks).
    void whileOpen(const std::function<void()> &open, const std::function<void(TfrmReportDesigner &)> &body)
    {
        // open() blocks until the designer closes, so the work is queued first and runs inside the
        // window's own event loop. The lambda refers to the locals here, so open must run that
        // loop before it returns.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<TfrmReportDesigner *>(QApplication::activeModalWidget());
            // If another window or none is active, the cast gives null and ran stays false; the
            // failure below then prints the collected messages, which may tell why.
            if (d) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
                body(*d);
                ran = true;
                // The body may have closed the designer itself. If not, it must be closed here or
                // open() would not return; the answer is set first so that a question about
                // unsaved changes discards them.
                if (d->isVisible()) {
                    answer = ID::NO;
                    d->reject();
                }
            }
        });
        open();
        EXPECT_TRUE(ran) << "the designer did not open: " << messages.join('|').toStdString();
    }
    // From the report manager, as its 设计模板 button does.
    void designFromManager(const std::function<void(TfrmReportDesigner &)> &body)
    {
        std::unique_ptr<Tfrmprinttemplate> v(CreateForm<Tfrmprinttemplate>());
        v->resize(980, 560);
        v->show();
        v->SelectCategory(1);
        // The category was chosen by position, so this makes sure the position still means the
        // timetable.
        ASSERT_EQ(v->CurrentCategoryCode(), kClass);
        QToolButton *b = v->ToolBar->Button(QStringLiteral("asdesigntemplate"));
        ASSERT_NE(b, nullptr);
        // The click does not return while the designer is open, so it has to be the open step and
        // not something done before it.
        whileOpen([&] { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }, body);
    }
    // Opens a given template directly through the service, without the manager window.
    void design(int id, const std::function<void(TfrmReportDesigner &)> &body)
    {
        whileOpen([&] { PrintApiDesignReport(kClass, id); }, body);
    }

    static void drag(QWidget *viewport, QPoint from, QPoint to)
    {
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // Built by hand so that it says the left button is held during the move, which is what
        // makes it a drag. A single move goes straight to the end point.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }
    static void dropField(TfrmReportDesigner &d, const QString &source, const QString &field, QPoint at)
    {
        QTreeWidgetItem *item = d.FieldTree()->FieldItem(source, field);
        ASSERT_NE(item, nullptr) << field.toStdString();
        // The tree's own drag data, as a drag from it would carry.
        std::unique_ptr<QMimeData> mime(
            d.FieldTree()->model()->mimeData({d.FieldTree()->indexFromItem(item)}));
        // The data stays owned here and must outlive the three events below, which only hold a
        // pointer to it.
        ASSERT_TRUE(mime);
        // Drag events are sent to the canvas viewport, where the view receives them, and the
        // position is in its pixels.
        QWidget *viewport = d.Canvas()->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        // A drop only makes sense after the enter was accepted. A failed ASSERT leaves just this
        // helper, so the caller still has to check that the field arrived.
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
    }
    TReportTemplate stored(int id)
    {
        // Read from the database and not from the designer, so it shows what was really saved.
        TSqlRows r;
        report().QueryRows(QStringLiteral("select res from reportsource where id=:i"), r, nullptr,
                           {{QStringLiteral("i"), id}});
        TReportTemplate t;
        QString error;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(UnpackReportTemplate(r.Rows.value(0).value(0).toByteArray(), t, error))
            << error.toStdString();
        return t;
    }
    static const TReportObject *findByText(const TReportTemplate &t, const QString &text)
    {
        // Returns the first object whose text matches exactly, or null; text inside table cells is
        // not searched. The pointer leads into the given template, so it is looked up again after
        // an edit.
        for (const TReportBand &b : t.Bands)
            for (const TReportObject &o : b.Objects)
                if (o.Content.Text == text)
                    return &o;
        return nullptr;
    }

    int seeded = 0;
    QStringList messages;
    // The reply to the next message. whileOpen may leave it at NO, so a test that depends on it
    // sets it right before the step that asks.
    int answer = ID::OK;
};

TEST_F(ReportDesigner, AnEditedTimetableTemplateIsSavedAndOpensAgain)
{
    const QString fieldText = S("[课程表.\"name\"]");
    designFromManager([&](TfrmReportDesigner &d) {
        EXPECT_EQ(d.windowTitle(), S("设计报表-【】"));
        EXPECT_EQ(d.TemplateId(), seeded);
        EXPECT_FALSE(d.WarningLabel()->isVisible()) << d.WarningLabel()->text().toStdString();
        QWidget *viewport = d.Canvas()->viewport();

        // Add a text from the palette into the title band.
        QTest::mouseClick(d.PaletteButton(TDesignTool::Text), Qt::LeftButton);
        EXPECT_TRUE(d.PaletteButton(TDesignTool::Text)->isChecked());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, d.Canvas()->ViewPointOf(0, {60 * mm, 2 * mm}));
        // Used only until the next edit; the checks after it fetch the band from the document
        // again.
        const TReportBand &title = d.Document()->Template().Bands.first();
        ASSERT_EQ(title.Objects.size(), 3);
        EXPECT_EQ(title.Objects.last().Content.Text, S("文本"));
        EXPECT_FALSE(d.PaletteButton(TDesignTool::Text)->isChecked()) << "one object per pick";
        // Its text typed into the property panel.
        d.Properties()->TextEdit()->setText(S("制表人"));
        // setText does not emit editingFinished, so the signal that commits the text is sent by
        // hand.
        emit d.Properties()->TextEdit()->editingFinished();
        EXPECT_EQ(d.Document()->Template().Bands.first().Objects.last().Content.Text, S("制表人"));
        EXPECT_EQ(d.Document()->Template().Bands.first().Objects.last().Content.Font.Family, S("宋体"))
            << "a family this machine lacks is kept";

        // Drag a field onto the band.
        dropField(d, S("课程表"), QStringLiteral("name"), d.Canvas()->ViewPointOf(0, {120 * mm, 8 * mm}));
        const TReportObject *field = findByText(d.Document()->Template(), fieldText);
        ASSERT_NE(field, nullptr);
        // The object's corner lands at the drop point, which the move below builds on.
        EXPECT_DOUBLE_EQ(field->Left, 120 * mm);

        // Move it 10 mm right and 2 mm down.
        const QPoint grip = d.Canvas()->ViewPointOf(0, {125 * mm, 10 * mm});
        // The grip is 5 mm right of and 2 mm below the field's corner, so the press hits the
        // field. Subtracting two view points turns 10 x 2 mm into pixels at the current zoom,
        // without the band's own offset.
        drag(viewport, grip,
             grip + (d.Canvas()->ViewPointOf(0, {10 * mm, 2 * mm}) - d.Canvas()->ViewPointOf(0, {0, 0})));
        field = findByText(d.Document()->Template(), fieldText);
        ASSERT_NE(field, nullptr);
        // 120 + 10 = 130 and 8 + 2 = 10; snapping to whole millimetres takes up the rounding to
        // pixels.
        EXPECT_DOUBLE_EQ(field->Left, 130 * mm);
        EXPECT_DOUBLE_EQ(field->Top, 10 * mm);
        EXPECT_EQ(d.Properties()->LeftSpin()->value(), 130.0) << "the panel shows the moved object";

        // Undo and redo with the keys.
        const int steps = d.Document()->UndoStack()->count();
        EXPECT_EQ(steps, 4); // add, text, field, move
        EXPECT_TRUE(d.findChild<QToolBar *>()->actions().at(3)->isEnabled());
        // Only the move is undone, so the field still exists and goes back to 120 mm.
        QTest::keySequence(&d, QKeySequence::Undo);
        EXPECT_DOUBLE_EQ(findByText(d.Document()->Template(), fieldText)->Left, 120 * mm);
        QTest::keySequence(&d, QKeySequence::Redo);
        EXPECT_DOUBLE_EQ(findByText(d.Document()->Template(), fieldText)->Left, 130 * mm);

        Screenshot::save(&d, QStringLiteral("report_designer"));
        EXPECT_TRUE(Screenshot::notBlank(d.grab().toImage()));

        // Saved with Ctrl+S: nothing asked when it closes.
        QTest::keySequence(&d, QKeySequence::Save);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        EXPECT_FALSE(d.Document()->IsModified());
        // Closed here by the test itself, so whileOpen finds the window hidden and does not close
        // it again.
        d.reject();
        EXPECT_FALSE(d.isVisible());
    });
    // Checked once more after closing, because a question about unsaved changes would have come
    // after the first check.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // The stored blob is one zstd frame around JSON holding the edits.
    TSqlRows r;
    report().QueryRows(QStringLiteral("select res from reportsource where id=:i"), r, nullptr,
                       {{QStringLiteral("i"), seeded}});
    QByteArray json;
    QString error;
    ASSERT_TRUE(UnpackReportBytes(r.Rows.value(0).value(0).toByteArray(), json, error))
        << error.toStdString();
    EXPECT_TRUE(json.contains(S("制表人").toUtf8()));
    // JSON escapes the quotes in the expression, so the stored bytes hold a backslash before each
    // of them.
    EXPECT_TRUE(json.contains(S("[课程表.\\\"name\\\"]").toUtf8()));
    // Unpacked as a template as well, to show that the moved position was saved and not just the
    // texts.
    const TReportTemplate saved = stored(seeded);
    ASSERT_NE(findByText(saved, fieldText), nullptr);
    EXPECT_DOUBLE_EQ(findByText(saved, fieldText)->Left, 130 * mm);

    // Opened again, it shows them.
    design(seeded, [&](TfrmReportDesigner &d) {
        EXPECT_NE(findByText(d.Document()->Template(), S("制表人")), nullptr);
        EXPECT_NE(findByText(d.Document()->Template(), fieldText), nullptr);
        // Reopening starts a new history; the earlier edits are part of the template and can no
        // longer be undone.
        EXPECT_EQ(d.Document()->UndoStack()->count(), 0);
    });
}

TEST_F(ReportDesigner, AFailedSaveIsShownAndTheChangesStay)
{
    // Taken from the database before the attempt, to compare with the row afterwards.
    const TReportTemplate before = stored(seeded);
    design(seeded, [&](TfrmReportDesigner &d) {
        d.Document()->AddObject(0, TDesignDocument::NewObject(TDesignTool::Rect, {0, 0}));
        // reportres.db refuses every write from here on.
        reportExec(QStringLiteral("PRAGMA query_only=1"));
        QTest::mouseClick(d.SaveButton(), Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().startsWith(S("保存报表模板失败"))) << messages.first().toStdString();
        // A failed save must not mark the document as saved, or closing would drop the edit
        // without asking.
        EXPECT_TRUE(d.Document()->IsModified());
        // Writes are allowed again before the designer closes, so the unchanged row at the end is
        // not merely the result of a blocked write on closing.
        reportExec(QStringLiteral("PRAGMA query_only=0"));
    });
    EXPECT_EQ(stored(seeded), before);
}

TEST_F(ReportDesigner, ClosingWithChangesAsksFirst)
{
    // Read once for the whole loop. That works because the saving case comes last: any case after
    // it would differ from this state without having saved anything itself.
    const TReportTemplate before = stored(seeded);
    struct Case {
        const char *name;
        int answer;
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {"cancel stays open", ID::CANCEL, false, false},
        {"no closes without saving", ID::NO, true, false},
        {"yes saves and closes", ID::YES, true, true},
    };
    for (const Case &c : cases) {
        // Cleared for each case so that the exact comparison below sees one question and nothing
        // left over.
        messages.clear();
        design(seeded, [&](TfrmReportDesigner &d) {
            d.Document()->AddObject(0, TDesignDocument::NewObject(TDesignTool::Line, {0, 0}));
            // Set inside the body because whileOpen changes it to NO for its own closing. In the
            // cancel case the window is still open after the body, and that NO discards the line.
            answer = c.answer;
            d.reject();
            EXPECT_EQ(messages, QStringList{TfrmReportDesigner::AskSaveText()}) << c.name;
            EXPECT_EQ(!d.isVisible(), c.closes) << c.name;
        });
        EXPECT_EQ(stored(seeded) != before, c.saved) << c.name;
    }
}

TEST_F(ReportDesigner, ATemplateNamingRemovedFieldsOpensListingThem)
{
    TReportTemplate t = stored(seeded);
    // One missing field and one that exists, so the warning must name only the first.
    t.Bands.first().Objects.first().Content.Text = S("[课程表.gone] [课程表.name]");
    const QByteArray blob = PackReportTemplate(t);
    const int id = addTemplate(kClass, S("旧模板"), 0, {}, &blob);
    design(id, [&](TfrmReportDesigner &d) {
        EXPECT_TRUE(d.WarningLabel()->isVisible());
        // Opening only warns: the text with the missing field stays as stored and is not emptied
        // or rewritten.
        EXPECT_EQ(d.WarningLabel()->text(), ReportUnknownFieldText(S("课程表.gone")));
        EXPECT_EQ(d.Document()->Template().Bands.first().Objects.first().Content.Text,
                  t.Bands.first().Objects.first().Content.Text);
    });
}

TEST_F(ReportDesigner, TablesAreShapedWithTheMouse)
{
    design(seeded, [&](TfrmReportDesigner &d) {
        QWidget *viewport = d.Canvas()->viewport();
        QTest::mouseClick(d.PaletteButton(TDesignTool::Table), Qt::LeftButton);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, d.Canvas()->ViewPointOf(1, {20 * mm, 20 * mm}));
        // New objects are appended, so the last index is the table just placed.
        const TDesignRef table{1, int(d.Document()->Band(1)->Objects.size()) - 1};
        ASSERT_EQ(d.Document()->Object(table)->Kind, TReportObjectKind::Table);
        // The new object is selected at once, so the cell clicks and the panel work on it.
        ASSERT_EQ(d.Canvas()->Selection(), QList<TDesignRef>{table});

        // Its first inner line dragged 5 mm right widens column 0.
        const QPoint line = d.Canvas()->ViewPointOf(1, {40 * mm, 22 * mm});
        drag(viewport, line,
             line + (d.Canvas()->ViewPointOf(1, {5 * mm, 0}) - d.Canvas()->ViewPointOf(1, {0, 0})));
        // The table starts at 20 mm and its first column is 20 mm wide, so the line is at 40;
        // dragged by 5, the column becomes 25 mm.
        EXPECT_DOUBLE_EQ(d.Document()->Object(table)->Table.ColumnWidth(0), 25 * mm);

        // Click the first cell, shift-click the second: join them, then split.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, d.Canvas()->ViewPointOf(1, {30 * mm, 22 * mm}));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier,
                          d.Canvas()->ViewPointOf(1, {55 * mm, 22 * mm}));
        // After widening, column 0 reaches from 20 to 45 mm, so 30 falls in it and 55 in the next
        // one. The range reads as column 0, row 0, two columns wide and one row high.
        EXPECT_EQ(d.Canvas()->CellRange(), QRect(0, 0, 2, 1));
        ASSERT_TRUE(d.JoinSelectedCells());
        EXPECT_EQ(d.Document()->Object(table)->Table.Cell(0, 0).ColSpan, 2);
        d.Properties()->CellTextEdit()->setText(S("星期"));
        // As with the text box, the commit signal is sent by hand; the text goes to the joined
        // cell.
        emit d.Properties()->CellTextEdit()->editingFinished();
        EXPECT_EQ(d.Document()->Object(table)->Table.Cell(0, 0).Content.Text, S("星期"));
        ASSERT_TRUE(d.SplitSelectedCell());
        EXPECT_EQ(d.Document()->Object(table)->Table.Cell(0, 0).ColSpan, 1);

        // The panel's font restyles every cell.
        d.Properties()->FontSizeSpin()->setValue(14);
        // Column 2 was never among the clicked cells, so a match in its three rows shows that the
        // font is not limited to the selection.
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(d.Document()->Object(table)->Table.Cell(r, 2).Content.Font.Size, 14) << r;

        // Copy, paste, delete.
        d.Copy();
        d.Paste();
        // The table was the last object, so the count was its index + 1. Pasting makes it + 2, and
        // deleting brings it back to + 1.
        EXPECT_EQ(d.Document()->Band(1)->Objects.size(), table.Object + 2);
        d.DeleteSelection();
        EXPECT_EQ(d.Document()->Band(1)->Objects.size(), table.Object + 1);

        // The timetable shows its note and keeps its place.
        const TReportObject *timetable = d.Document()->Template().FindObject(QStringLiteral("TimeTable"));
        ASSERT_NE(timetable, nullptr);
        EXPECT_GT(timetable->Table.ColumnCount(), 0) << "laid out from the calendar";
        // Selected by position; the visible note then confirms that this object is treated as the
        // timetable.
        d.Canvas()->SetSelection({{1, 0}});
        EXPECT_TRUE(d.Properties()->TimetableNote()->isVisible());
        EXPECT_FALSE(d.Properties()->LeftSpin()->isEnabled());
        // Its cells' frame changes; their bindings stay as laid out.
        const bool left = d.Properties()->FrameSideBox(0)->isChecked();
        // Set to the opposite of its current state, so the test does not depend on the frame the
        // template came with.
        d.Properties()->FrameSideBox(0)->setChecked(!left);
        // Looked up again because the edit may have replaced the object the earlier pointer led
        // to.
        timetable = d.Document()->Template().FindObject(QStringLiteral("TimeTable"));
        const TReportTableCell &last =
            timetable->Table.Cell(timetable->Table.RowCount() - 1, timetable->Table.ColumnCount() - 1);
        // Sides is a set of flags, so the left one is masked out. The last cell is checked to show
        // that the change reaches the far corner of the grid.
        EXPECT_EQ(bool(last.Frame.Sides & fsLeft), !left);
        EXPECT_FALSE(last.Content.DataField.isEmpty());
        messages.clear();
        // The timetable is still selected. The refusal shows as exactly one message, which is why
        // the list was cleared just before.
        d.DeleteSelection();
        EXPECT_EQ(messages.size(), 1);
        EXPECT_NE(d.Document()->Template().FindObject(QStringLiteral("TimeTable")), nullptr);
    });
}

TEST_F(ReportDesigner, BandsAndObjectsAreSizedByDraggingAndPreviewBuilds)
{
    design(seeded, [&](TfrmReportDesigner &d) {
        QWidget *viewport = d.Canvas()->viewport();
        QTest::mouseClick(d.PaletteButton(TDesignTool::Rect), Qt::LeftButton);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, d.Canvas()->ViewPointOf(1, {100 * mm, 20 * mm}));
        const TDesignRef rect{1, int(d.Document()->Band(1)->Objects.size()) - 1};
        ASSERT_EQ(d.Document()->Object(rect)->Kind, TReportObjectKind::Rect);
        const QPoint handle = d.Canvas()->ViewPointOf(1, {130 * mm, 40 * mm});
        // Placed at 100 x 20 mm, the rectangle has its lower right corner at 130 x 40. Dropped at
        // 140.3 x 45.2, it measures 40.3 x 25.2 and snaps to 40 x 25.
        drag(viewport, handle, d.Canvas()->ViewPointOf(1, {140.3 * mm, 45.2 * mm}));
        EXPECT_DOUBLE_EQ(d.Document()->Object(rect)->Width, 40 * mm);
        EXPECT_DOUBLE_EQ(d.Document()->Object(rect)->Height, 25 * mm);
        EXPECT_DOUBLE_EQ(d.Document()->Object(rect)->Left, 100 * mm) << "the corner moves, not the object";

        const double height = d.Document()->Band(0)->Height;
        const QRectF band = d.Canvas()->BandRect(0);
        const QPoint edge = d.Canvas()->mapFromScene(QPointF(band.left() + 200 * mm, band.bottom()));
        // m22 is the view's vertical scale, so this is 10 mm in screen pixels.
        drag(d.Canvas()->viewport(), edge, edge + QPoint(0, qRound(d.Canvas()->transform().m22() * 10 * mm)));
        // The distance was rounded to pixels and the height snaps to whole millimetres, so the
        // result may be off by up to 1 mm.
        EXPECT_NEAR(d.Document()->Band(0)->Height, height + 10 * mm, 1 * mm);

        // A click beside the bands shows the page; a margin typed there is one edit.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, d.Canvas()->mapFromScene(QPointF(2, 2)));
        EXPECT_TRUE(d.Properties()->PageGroup()->isVisible());
        EXPECT_FALSE(d.Properties()->ObjectGroup()->isVisible());
        QDoubleSpinBox *margin = nullptr;
        // The page group holds more than one spin box, so the left margin is found by its
        // accessible name.
        for (QDoubleSpinBox *s : d.Properties()->PageGroup()->findChildren<QDoubleSpinBox *>())
            if (s->accessibleName() == S("左边距"))
                margin = s;
        ASSERT_NE(margin, nullptr);
        const int steps = d.Document()->UndoStack()->count();
        // setValue reports the change at once, so unlike the line edits it needs no signal sent by
        // hand.
        margin->setValue(15);
        EXPECT_DOUBLE_EQ(d.Document()->Template().Page.LeftMargin, 15);
        EXPECT_EQ(d.Document()->UndoStack()->count(), steps + 1);
        margin->setValue(400); // leaves no printable width: refused, the panel shows the page again
        EXPECT_DOUBLE_EQ(d.Document()->Template().Page.LeftMargin, 15);
        EXPECT_EQ(margin->value(), 15);

        int previews = 0;
        // Replaces the preview window with a counter, so building the document is tested without
        // opening another window.
        d.ShowPreview = [&](const TReportDocument &, const QString &) { ++previews; };
        EXPECT_TRUE(d.Preview());
        EXPECT_EQ(previews, 1);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    });
}

} // namespace
