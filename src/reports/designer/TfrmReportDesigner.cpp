/*
 * Runs the report designer window: it loads a stored template, lets the user edit it, and previews
 * or saves it. One TDesignDocument holds the design and its undo stack, and the canvas, the
 * property panel and the toolbar actions all work on it. Setting the "templateId" property starts
 * LoadTemplate(), which unpacks the template and then offers the data sources and variables to the
 * field tree and the panel. Closing by button or by window frame goes through ConfirmClose(), with
 * m_closing keeping the question from being asked twice.
 */
#include "reports/designer/TfrmReportDesigner.h"

#include "core/data/QMemTable.h"
#include "core/db/ReportSource.h"
#include "core/notice/Messages.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/ToolBarOverflow.h"
#include "core/util/Zstd.h"
#include "reports/ReportService.h"
#include "reports/designer/DesignCanvas.h"
#include "reports/designer/DesignFieldTree.h"
#include "reports/designer/DesignPropertyPanel.h"
#include "reports/engine/ReportData.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportTemplateIO.h"
#include "reports/service/MemTableReportSource.h"
#include "reports/service/TimetableLayout.h"
#include "reports/ui/ReportLayoutTask.h"
#include "reports/ui/TfrmReportPreview.h"

#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QDynamicPropertyChangeEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

struct TPaletteEntry {
    TDesignTool Tool;
    const char *Caption;
};
// The order sets the button positions and is also the link to m_palette: button i belongs to entry
// i, which PaletteButton() and UpdateActions() rely on.
const TPaletteEntry kPalette[] = {
    {TDesignTool::Text, "文本"},     {TDesignTool::Line, "线条"},  {TDesignTool::Rect, "矩形"},
    {TDesignTool::Image, "图片"},    {TDesignTool::Table, "表格"}, {TDesignTool::Diagonal, "斜线表头"},
    {TDesignTool::Grid, "动态表格"},
};

// Describes the data sources for the field tree and the check for unknown fields. The cast finds
// which kind of source it is. Any other kind still appears by name, without fields, and a memory
// source without a table still gives its aliases.
QList<TDesignSource> sourcesOf(const TReportData &data)
{
    QList<TDesignSource> out;
    for (const TReportDataSource *s : data.Sources) {
        TDesignSource d;
        d.Name = s->Name();
        if (const auto *m = dynamic_cast<const TMemTableReportSource *>(s)) {
            if (m->Table())
                d.Fields = m->Table()->FieldNames();
            d.Aliases = m->Aliases();
        } else if (const auto *t = dynamic_cast<const TReportTableSource *>(s)) {
            d.Fields = t->Fields();
        }
        out << d;
    }
    return out;
}

} // namespace

TfrmReportDesigner::TfrmReportDesigner(QWidget *parent) : QDialog(parent), m_doc(new TDesignDocument(this))
{
    setObjectName(QStringLiteral("TfrmReportDesigner"));
    setWindowTitle(S("设计报表-【】"));
    setModal(true);
    BuildUi();
    // Kept in a member that Preview() calls, so the way of showing a result can be replaced.
    // exec() returns only when the preview is closed, so the document passed by reference outlives
    // the window using it.
    ShowPreview = [this](const TReportDocument &doc, const QString &title) {
        TfrmReportPreview preview(doc, title, TReportExportInfo{}, this);
        preview.exec();
    };
    // A work window: it opens filling the screen, and a smaller normal
    // size still fits it.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    resize(1200, 780);
    FitWindowToScreen(this, false);
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmReportDesigner::~TfrmReportDesigner() = default;

QString TfrmReportDesigner::AskSaveText()
{
    return S("是否保存对报表模板的修改?");
}

// Puts the toolbar on top, then the hidden warning line, then palette and fields, canvas and
// properties side by side. The canvas has to be created before the panel, which connects to it in
// its constructor.
void TfrmReportDesigner::BuildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    auto *tools = new QToolBar(this);
    NameToolBarOverflow(tools);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *save = tools->addAction(S("保存"), this, [this] { Save(); });
    save->setShortcut(QKeySequence::Save);
    m_saveButton = qobject_cast<QToolButton *>(tools->widgetForAction(save));
    tools->addAction(S("预览"), this, [this] { Preview(); });
    tools->addSeparator();
    QUndoStack *stack = m_doc->UndoStack();
    m_undo = tools->addAction(S("撤销"), stack, &QUndoStack::undo);
    m_undo->setShortcut(QKeySequence::Undo);
    m_redo = tools->addAction(S("重做"), stack, &QUndoStack::redo);
    m_redo->setShortcut(QKeySequence::Redo);
    // The stack signals only changes of its state, so the starting state, with nothing to undo or
    // redo, is set here.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    connect(stack, &QUndoStack::canUndoChanged, m_undo, &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, m_redo, &QAction::setEnabled);
    tools->addSeparator();
    tools->addAction(S("复制"), this, [this] { Copy(); })->setShortcut(QKeySequence::Copy);
    tools->addAction(S("粘贴"), this, [this] { Paste(); })->setShortcut(QKeySequence::Paste);
    tools->addAction(S("删除"), this, [this] { DeleteSelection(); })->setShortcut(QKeySequence::Delete);
    tools->addSeparator();
    tools->addAction(S("合并单元格"), this, [this] { JoinSelectedCells(); });
    tools->addAction(S("拆分单元格"), this, [this] { SplitSelectedCell(); });
    tools->addSeparator();
    // Goes through reject(), so the button asks about unsaved changes just as Escape does.
    tools->addAction(S("关闭"), this, [this] { reject(); });
    root->addWidget(tools);

    m_warning = new QLabel(this);
    m_warning->setStyleSheet(QStringLiteral("color:#b00000;"));
    m_warning->setWordWrap(true);
    m_warning->hide();
    root->addWidget(m_warning);

    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *paletteBox = new QGroupBox(S("工具箱"));
    auto *palette = new QGridLayout(paletteBox);
    m_canvas = new TDesignCanvas(m_doc);
    int i = 0;
    for (const TPaletteEntry &e : kPalette) {
        auto *b = new QToolButton;
        b->setText(S(e.Caption));
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const TDesignTool tool = e.Tool;
        // A second click on a pressed button arrives with on false and disarms the tool.
        // UpdateActions() then releases the other buttons; its setChecked() does not emit clicked,
        // so this handler is not entered again.
        connect(b, &QToolButton::clicked, this, [this, tool](bool on) {
            m_canvas->ArmTool(on ? std::optional<TDesignTool>(tool) : std::nullopt);
            UpdateActions();
        });
        // Two buttons to a row: the seventh entry, i = 6, lands in row 3, column 0.
        palette->addWidget(b, i / 2, i % 2);
        m_palette << b;
        ++i;
    }
    leftLayout->addWidget(paletteBox);
    m_fields = new TDesignFieldTree;
    leftLayout->addWidget(m_fields, 1);
    split->addWidget(left);
    split->addWidget(m_canvas);
    m_panel = new TDesignPropertyPanel(m_doc, m_canvas);
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_panel);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(260);
    split->addWidget(scroll);
    // Index 1 is the canvas, which takes the extra width when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({220, 700, 280});
    root->addWidget(split, 1);

    connect(m_canvas, &TDesignCanvas::SelectionChanged, this, &TfrmReportDesigner::UpdateActions);
}

QToolButton *TfrmReportDesigner::PaletteButton(TDesignTool tool) const
{
    for (int i = 0; i < m_palette.size(); ++i)
        if (kPalette[i].Tool == tool)
            return m_palette.at(i);
    return nullptr;
}

// Sets the palette buttons from the canvas, which alone knows the armed tool. With no tool armed,
// every button is released.
void TfrmReportDesigner::UpdateActions()
{
    const std::optional<TDesignTool> armed = m_canvas->ArmedTool();
    for (int i = 0; i < m_palette.size(); ++i)
        m_palette.at(i)->setChecked(armed && *armed == kPalette[i].Tool);
}

bool TfrmReportDesigner::event(QEvent *e)
{
    // The class factory hands the template over as the "templateId" property.
    if (e->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName() == "templateId")
        LoadTemplate(property("templateId").toInt());
    return QDialog::event(e);
}

// Without a current report service the data stays empty, and the designer still opens, with no
// fields to offer.
void TfrmReportDesigner::FillData(TReportData &data) const
{
    if (TReportService *service = TReportService::Current())
        service->DesignData(data);
}

// Shows its own message on failure. The document is replaced only after the template has been
// read, unpacked and its timetable filled in, so a failed load leaves the design on screen as it
// was.
bool TfrmReportDesigner::LoadTemplate(int templateId)
{
    m_templateId = templateId;
    QBuffer blob;
    blob.open(QIODevice::ReadWrite);
    QString msg, printerName;
    double down = 0, right = 0;
    int isDirect = 0, isSetPrinter = 0;
    if (!ReportSourceLoad(QStringLiteral("id=%1").arg(templateId), false, msg, printerName, &blob, down,
                          right, isDirect, isSetPrinter)) {
        ShowMessageBox(msg.isEmpty() ? S("未找到报表模板") : msg);
        return false;
    }
    TReportTemplate report;
    QString error;
    // Checked before unpacking, so a report with no template stored yet gets the request to set
    // one up rather than an unpacking error.
    if (blob.data().isEmpty() || !IsZSTDFrame(blob.data())) {
        ShowMessageBox(S("请先设置模板!"));
        return false;
    }
    if (!UnpackReportTemplate(blob.data(), report, error) || !FillTimetableObject(report, error)) {
        ShowMessageBox(error);
        return false;
    }
    m_doc->Load(report);

    TReportData data;
    FillData(data);
    const QList<TDesignSource> sources = sourcesOf(data);
    QStringList sourceNames;
    for (const TDesignSource &s : sources)
        sourceNames << s.Name;
    QStringList variables = data.Variables.keys();
    variables.sort();
    m_fields->SetContent(sources, variables);
    m_panel->SetSourceNames(sourceNames);
    // A template may name fields its form no longer has: it opens all the
    // same, and says which.
    const QStringList unknown = sources.isEmpty() ? QStringList() : m_doc->UnknownFields(sources);
    m_warning->setText(unknown.isEmpty() ? QString() : ReportUnknownFieldText(unknown.join(S("、"))));
    m_warning->setVisible(!unknown.isEmpty());
    return true;
}

// The document is marked as saved only after the service has stored it. ConfirmClose() passes the
// result on, so the window stays open when saving fails.
bool TfrmReportDesigner::Save()
{
    TReportService *service = TReportService::Current();
    QString msg;
    if (!service || !service->SaveDesign(m_doc->Template(), msg)) {
        // Said aloud: a design that was not stored must not pass for saved.
        ShowMessageBox(msg.isEmpty() ? S("保存报表模板失败")
                                     : S("保存报表模板失败：%1").arg(DatabaseErrorText(msg)),
                       QString(), MB::ICONERROR);
        return false;
    }
    m_doc->MarkSaved();
    return true;
}

// Lays out the design as it stands, unsaved edits included, with freshly fetched data. Only a
// failed layout shows a message; any other unfinished result just returns false.
bool TfrmReportDesigner::Preview()
{
    TReportData data;
    FillData(data);
    TReportDocument doc;
    QString error;
    TReportLayoutTask task;
    const TReportLayoutTask::TResult result = task.Run(m_doc->Template(), data, doc, error);
    if (result != TReportLayoutTask::Done) {
        if (result == TReportLayoutTask::Failed)
            ShowMessageBox(error);
        return false;
    }
    QString title = windowTitle();
    // Takes the report's name from between the first opening and the last closing bracket. With
    // the brackets at 5 and 8, mid(6, 2) gives the two characters between them. Brackets inside
    // the name survive, and a title without the pair gives an empty name.
    const qsizetype open = title.indexOf(S("【")), close = title.lastIndexOf(S("】"));
    title = open >= 0 && close > open ? title.mid(open + 1, close - open - 1) : QString();
    ShowPreview(doc, title);
    return true;
}

// Keeps copies of the objects, not references, so they can be pasted repeatedly and even after the
// originals are deleted. Copying with nothing selected empties the clipboard.
void TfrmReportDesigner::Copy()
{
    m_clipboard.clear();
    for (const TDesignRef &ref : m_canvas->Selection())
        if (const TReportObject *o = m_doc->Object(ref))
            m_clipboard << *o;
}

// With no current band the objects go into the first one. The pasted objects become the selection,
// ready to be moved.
void TfrmReportDesigner::Paste()
{
    int band = m_canvas->CurrentBand();
    if (band < 0)
        band = 0;
    const QList<TDesignRef> added = m_doc->Paste(band, m_clipboard);
    if (!added.isEmpty())
        m_canvas->SetSelection(added);
}

void TfrmReportDesigner::DeleteSelection()
{
    const QList<TDesignRef> refs = m_canvas->Selection();
    if (refs.isEmpty())
        return;
    // The selection is cleared after a deletion because its references name objects that are gone.
    // When the document refuses, the selection stays and the reason is shown.
    if (m_doc->DeleteObjects(refs))
        m_canvas->SetSelection({});
    else
        ShowMessageBox(S("由节次、星期自动生成的课程表不能删除"));
}

bool TfrmReportDesigner::JoinSelectedCells()
{
    const QRect r = m_canvas->CellRange();
    if (m_canvas->Selection().size() != 1 || !r.isValid())
        return false;
    // JoinCells() takes column before row, as left, top, right, bottom, whereas SplitCell() below
    // takes row before column. Mixing them up would compile and hit the wrong cells.
    return m_doc->JoinCells(m_canvas->Selection().first(), r.left(), r.top(), r.right(), r.bottom());
}

bool TfrmReportDesigner::SplitSelectedCell()
{
    const QRect r = m_canvas->CellRange();
    if (m_canvas->Selection().size() != 1 || !r.isValid())
        return false;
    return m_doc->SplitCell(m_canvas->Selection().first(), r.top(), r.left());
}

// Returns true if the window may close: nothing is modified, the changes were saved, or the user
// chose No. Cancel and a failed save both keep it open.
bool TfrmReportDesigner::ConfirmClose()
{
    if (m_closing || !m_doc->IsModified())
        return true;
    const int answer = ShowMessageBox(AskSaveText(), QString(), MB::YESNOCANCEL | MB::ICONQUESTION);
    if (answer == ID::YES)
        return Save();
    return answer == ID::NO;
}

void TfrmReportDesigner::reject()
{
    if (!ConfirmClose())
        return;
    // Covers the base call, so that a further close request raised inside it passes ConfirmClose()
    // without a question. It is cleared afterwards, so the question comes again if the dialog is
    // reopened.
    m_closing = true;
    QDialog::reject();
    m_closing = false;
}

void TfrmReportDesigner::closeEvent(QCloseEvent *event)
{
    if (!ConfirmClose()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent() calls reject(), which is overridden here. Without the flag, a user who
    // had answered No would be asked a second time.
    m_closing = true;
    QDialog::closeEvent(event);
    m_closing = false;
}
