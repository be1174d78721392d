/*
 * Shows the document's current values in form fields and writes edits back through
 * TDesignDocument. Refresh() is the path in: it runs on the document's Changed and the canvas's
 * SelectionChanged, and picks which groups are visible. The Apply methods are the path out: each
 * builds a new value from the fields and hands it to a document setter. Both directions share
 * m_loading, which is true while Refresh() fills the fields, so the signals this raises are not
 * taken for user edits. Colours have no field that holds them, so they live in three members that
 * the buttons only display.
 */
#include "reports/designer/DesignPropertyPanel.h"

#include "core/ui/FileDialogs.h"
#include "reports/designer/DesignCanvas.h"

#include "core/notice/Messages.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Positions and sizes of bands and objects are stored in report units and shown in millimetres, so
// Refresh() divides by this and the Apply methods multiply. Page measures pass through unscaled.
constexpr double u = kReportUnitsPerMm;

// A millimetre field with one decimal, so what it sends back moves in steps of 0.1 mm. With
// keyboard tracking off, valueChanged waits until typing ends: entering 125 gives one edit instead
// of one each for 1, 12 and 125.
QDoubleSpinBox *mmSpin(const QString &name, double max = 2000)
{
    auto *s = new QDoubleSpinBox;
    s->setRange(0, max);
    s->setDecimals(1);
    s->setSuffix(QStringLiteral(" mm"));
    s->setKeyboardTracking(false);
    s->setAccessibleName(name);
    return s;
}

// Marks the button with a 12 px strip in the colour. An invalid colour clears the style sheet,
// which is how an object without a fill is shown.
void setColorButton(QPushButton *b, const QColor &c)
{
    b->setStyleSheet(c.isValid() ? QStringLiteral("QPushButton{border-left:12px solid %1;}").arg(c.name())
                                 : QString());
}

// Indexed by the alignment combo boxes. The order must match the items added in the constructor
// and the indexes Refresh() picks, or an alignment would change merely by being loaded and
// applied.
const Qt::Alignment kHAligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
const Qt::Alignment kVAligns[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};

} // namespace

// Builds the four groups, then connects and fills them. Signals of a group are connected only
// after its fields exist and have their ranges, because setRange() can itself change a value and
// an Apply method reads every field of its group.
TDesignPropertyPanel::TDesignPropertyPanel(TDesignDocument *doc, TDesignCanvas *canvas, QWidget *parent)
    : QWidget(parent), m_doc(doc), m_canvas(canvas)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    m_pageGroup = new QGroupBox(S("页面"));
    auto *page = new QFormLayout(m_pageGroup);
    m_paperW = mmSpin(S("纸张宽度"), kReportMaxPaperLong);
    m_paperH = mmSpin(S("纸张高度"), kReportMaxPaperLong);
    m_marginL = mmSpin(S("左边距"), 500);
    m_marginT = mmSpin(S("上边距"), 500);
    m_marginR = mmSpin(S("右边距"), 500);
    m_marginB = mmSpin(S("下边距"), 500);
    m_rows = new QSpinBox;
    m_rows->setRange(1, 20);
    m_rows->setKeyboardTracking(false);
    m_rows->setAccessibleName(S("每页行数"));
    m_rowGap = mmSpin(S("行间距"), 500);
    page->addRow(S("纸张宽度"), m_paperW);
    page->addRow(S("纸张高度"), m_paperH);
    page->addRow(S("左边距"), m_marginL);
    page->addRow(S("上边距"), m_marginT);
    page->addRow(S("右边距"), m_marginR);
    page->addRow(S("下边距"), m_marginB);
    page->addRow(S("每页行数"), m_rows);
    page->addRow(S("行间距"), m_rowGap);
    // One slot serves the whole page group, since ApplyPage() reads all the fields whichever of
    // them changed.
    for (QDoubleSpinBox *s : {m_paperW, m_paperH, m_marginL, m_marginT, m_marginR, m_marginB, m_rowGap})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TDesignPropertyPanel::ApplyPage);
    connect(m_rows, &QSpinBox::valueChanged, this, &TDesignPropertyPanel::ApplyPage);

    m_bandGroup = new QGroupBox(S("区域"));
    auto *band = new QFormLayout(m_bandGroup);
    m_bandKind = new QLabel;
    m_bandHeight = mmSpin(S("区域高度"));
    m_bandData = new QComboBox;
    // Editable, so that a band can name a data source that is not in the list.
    m_bandData->setEditable(true);
    m_bandData->setAccessibleName(S("数据源"));
    m_bandNewPage = new QCheckBox(S("每行另起一页"));
    band->addRow(S("类型"), m_bandKind);
    band->addRow(S("高度"), m_bandHeight);
    band->addRow(S("数据源"), m_bandData);
    band->addRow(m_bandNewPage);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, &TDesignPropertyPanel::ApplyBand);
    // Activated comes only from a choice made by the user, and editingFinished covers typed names.
    // Together they catch both ways of setting the source without reacting to text set by code.
    connect(m_bandData, &QComboBox::activated, this, &TDesignPropertyPanel::ApplyBand);
    connect(m_bandData->lineEdit(), &QLineEdit::editingFinished, this, &TDesignPropertyPanel::ApplyBand);
    connect(m_bandNewPage, &QCheckBox::toggled, this, &TDesignPropertyPanel::ApplyBand);

    m_objectGroup = new QGroupBox(S("对象"));
    auto *object = new QFormLayout(m_objectGroup);
    m_timetableNote = new QLabel(S("由节次、星期自动生成"));
    m_timetableNote->setWordWrap(true);
    object->addRow(m_timetableNote);
    m_name = new QLineEdit;
    m_name->setAccessibleName(S("名称"));
    object->addRow(S("名称"), m_name);
    m_left = mmSpin(S("左"));
    m_top = mmSpin(S("上"));
    m_width = mmSpin(S("宽"));
    m_height = mmSpin(S("高"));
    object->addRow(S("左"), m_left);
    object->addRow(S("上"), m_top);
    object->addRow(S("宽"), m_width);
    object->addRow(S("高"), m_height);
    m_text = new QLineEdit;
    m_text->setAccessibleName(S("文本"));
    object->addRow(S("文本"), m_text);
    // The family is kept as the template names it, even one this machine
    // lacks (it prints with a stand-in).
    m_font = new QFontComboBox;
    // Refresh() uses setEditText(), which needs an editable box. Selecting from the list instead
    // could not show a family that is not installed.
    m_font->setEditable(true);
    m_font->setAccessibleName(S("字体"));
    object->addRow(S("字体"), m_font);
    m_fontSize = new QDoubleSpinBox;
    m_fontSize->setRange(1, 200);
    m_fontSize->setDecimals(1);
    m_fontSize->setKeyboardTracking(false);
    m_fontSize->setAccessibleName(S("字号"));
    object->addRow(S("字号"), m_fontSize);
    auto *styles = new QHBoxLayout;
    m_bold = new QCheckBox(S("粗体"));
    m_italic = new QCheckBox(S("斜体"));
    m_underline = new QCheckBox(S("下划线"));
    m_wrap = new QCheckBox(S("换行"));
    for (QCheckBox *c : {m_bold, m_italic, m_underline, m_wrap})
        styles->addWidget(c);
    object->addRow(styles);
    m_textColor = new QPushButton(S("文字颜色"));
    object->addRow(m_textColor);
    m_hAlign = new QComboBox;
    m_hAlign->addItems({S("左对齐"), S("居中"), S("右对齐")});
    m_hAlign->setAccessibleName(S("水平对齐"));
    m_vAlign = new QComboBox;
    m_vAlign->addItems({S("顶端"), S("居中"), S("底端")});
    m_vAlign->setAccessibleName(S("垂直对齐"));
    object->addRow(S("水平对齐"), m_hAlign);
    object->addRow(S("垂直对齐"), m_vAlign);
    auto *frame = new QHBoxLayout;
    // Left, top, right, bottom: the same order as the bits arrays in Refresh() and ApplyObject()
    // and as the index of FrameSideBox().
    const char *sides[] = {"左框", "上框", "右框", "下框"};
    for (int i = 0; i < 4; ++i) {
        m_frameSide[i] = new QCheckBox(S(sides[i]));
        frame->addWidget(m_frameSide[i]);
    }
    object->addRow(S("边框"), frame);
    m_frameWidth = new QDoubleSpinBox;
    m_frameWidth->setRange(0, 20);
    m_frameWidth->setDecimals(2);
    m_frameWidth->setKeyboardTracking(false);
    m_frameWidth->setAccessibleName(S("线宽"));
    object->addRow(S("线宽"), m_frameWidth);
    m_frameColor = new QPushButton(S("边框颜色"));
    object->addRow(m_frameColor);
    auto *fill = new QHBoxLayout;
    m_fillOn = new QCheckBox(S("填充"));
    m_fillColor = new QPushButton(S("填充颜色"));
    fill->addWidget(m_fillOn);
    fill->addWidget(m_fillColor);
    object->addRow(fill);
    m_image = new QPushButton(S("选择图片..."));
    object->addRow(m_image);

    connect(m_name, &QLineEdit::editingFinished, this, &TDesignPropertyPanel::ApplyObject);
    connect(m_text, &QLineEdit::editingFinished, this, &TDesignPropertyPanel::ApplyObject);
    for (QDoubleSpinBox *s : {m_left, m_top, m_width, m_height})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TDesignPropertyPanel::ApplyGeometry);
    connect(m_font, &QComboBox::activated, this, &TDesignPropertyPanel::ApplyObject);
    connect(m_font->lineEdit(), &QLineEdit::editingFinished, this, &TDesignPropertyPanel::ApplyObject);
    for (QDoubleSpinBox *s : {m_fontSize, m_frameWidth})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TDesignPropertyPanel::ApplyObject);
    for (QCheckBox *c : {m_bold, m_italic, m_underline, m_wrap, m_fillOn, m_frameSide[0], m_frameSide[1],
                         m_frameSide[2], m_frameSide[3]})
        connect(c, &QCheckBox::toggled, this, &TDesignPropertyPanel::ApplyObject);
    for (QComboBox *c : {m_hAlign, m_vAlign})
        connect(c, &QComboBox::activated, this, &TDesignPropertyPanel::ApplyObject);
    // PickColor() gets the member by reference, so one method serves all three colours and leaves
    // its result where ApplyObject() reads it.
    connect(m_textColor, &QPushButton::clicked, this, [this] { PickColor(m_textColorValue); });
    connect(m_frameColor, &QPushButton::clicked, this, [this] { PickColor(m_frameColorValue); });
    connect(m_fillColor, &QPushButton::clicked, this, [this] {
        // Ticked first because ApplyObject() stores a fill colour only while the box is ticked. On
        // an object without a fill, the tick already applies the white that Refresh() put in
        // m_fillColorValue, before the dialog opens.
        m_fillOn->setChecked(true);
        PickColor(m_fillColorValue);
    });
    connect(m_image, &QPushButton::clicked, this, &TDesignPropertyPanel::PickImage);

    m_cellGroup = new QGroupBox(S("单元格"));
    auto *cell = new QFormLayout(m_cellGroup);
    m_cellLabel = new QLabel;
    m_cellText = new QLineEdit;
    m_cellText->setAccessibleName(S("单元格文本"));
    cell->addRow(S("位置"), m_cellLabel);
    cell->addRow(S("文本"), m_cellText);
    connect(m_cellText, &QLineEdit::editingFinished, this, &TDesignPropertyPanel::ApplyCellText);

    for (QGroupBox *g : {m_pageGroup, m_bandGroup, m_objectGroup, m_cellGroup})
        layout->addWidget(g);
    // Takes up the spare height, so the visible groups stay together at the top when others are
    // hidden.
    layout->addStretch();

    connect(m_doc, &TDesignDocument::Changed, this, &TDesignPropertyPanel::Refresh);
    connect(m_canvas, &TDesignCanvas::SelectionChanged, this, &TDesignPropertyPanel::Refresh);
    // Neither signal has fired yet, so the first state has to be loaded by hand.
    Refresh();
}

// Replaces the choices of the data source box with signals blocked, so refilling the list is not
// announced as a change. The blank entry goes first, which lets a band be set to no data source.
void TDesignPropertyPanel::SetSourceNames(const QStringList &names)
{
    const QSignalBlocker block(m_bandData);
    m_bandData->clear();
    m_bandData->addItem(QString());
    m_bandData->addItems(names);
}

// The selected object if exactly one is selected, otherwise a default reference. Callers pass it
// to the document and check the outcome, so none or several selected needs no case of its own.
TDesignRef TDesignPropertyPanel::Single() const
{
    return m_canvas->Selection().size() == 1 ? m_canvas->Selection().first() : TDesignRef{};
}

// Loads everything from the document again instead of tracking what changed. The Apply methods
// also call it when nothing was stored, which puts the fields back to the real values.
void TDesignPropertyPanel::Refresh()
{
    // Must be set before the first setValue(): each setter may emit its change signal, and the
    // Apply method behind it would write half-loaded fields into the document.
    m_loading = true;
    const TReportTemplate &t = m_doc->Template();
    m_paperW->setValue(t.Page.PaperWidth);
    m_paperH->setValue(t.Page.PaperHeight);
    m_marginL->setValue(t.Page.LeftMargin);
    m_marginT->setValue(t.Page.TopMargin);
    m_marginR->setValue(t.Page.RightMargin);
    m_marginB->setValue(t.Page.BottomMargin);
    m_rows->setValue(t.Page.Rows);
    m_rowGap->setValue(t.Page.RowGap);

    const TReportBand *band = m_doc->Band(m_canvas->CurrentBand());
    // The band group needs a current band and an empty selection, and the page group below needs
    // neither band nor selection. With several objects selected, both are hidden.
    m_bandGroup->setVisible(band && m_canvas->Selection().isEmpty());
    if (band) {
        m_bandKind->setText(band->Name);
        m_bandHeight->setValue(band->Height / u);
        m_bandData->setCurrentText(band->DataSet);
        m_bandNewPage->setChecked(band->StartNewPage);
    }
    m_pageGroup->setVisible(!band && m_canvas->Selection().isEmpty());

    const TReportObject *o = m_doc->Object(Single());
    m_objectGroup->setVisible(o != nullptr);
    // Cell text can be edited only in an ordinary table that has at least one row and one column.
    // The cells of a timetable are generated, so it never shows this group.
    m_cellGroup->setVisible(o && o->Kind == TReportObjectKind::Table && !TDesignDocument::IsTimetable(*o) &&
                            o->Table.RowCount() > 0 && o->Table.ColumnCount() > 0);
    if (o) {
        const bool timetable = TDesignDocument::IsTimetable(*o);
        const bool table = o->Kind == TReportObjectKind::Table;
        const TReportTableCell &first = o->Table.Cell(0, 0);
        // For a table, the text, font and frame shown are those of the cell at row 0, column 0.
        // Other kinds use the object's own content and frame.
        const TReportTextContent &content = table ? first.Content : o->Content;
        const TReportFrame &frame = table ? first.Frame : o->Frame;
        m_timetableNote->setVisible(timetable);
        m_name->setText(o->Name);
        m_left->setValue(o->Left / u);
        m_top->setValue(o->Top / u);
        m_width->setValue(o->Width / u);
        m_height->setValue(o->Height / u);
        m_text->setText(content.Text);
        m_font->setEditText(content.Font.Family);
        m_fontSize->setValue(content.Font.Size);
        m_bold->setChecked(content.Font.Bold);
        m_italic->setChecked(content.Font.Italic);
        m_underline->setChecked(content.Font.Underline);
        m_wrap->setChecked(content.WordWrap);
        m_textColorValue = content.TextColor;
        // Turns the alignment flags into combo indexes, with left and top as the fallback when no
        // other flag matches. AlignRight with AlignBottom gives 2 and 2, and ApplyObject() gets
        // the same flags back from kHAligns[2] and kVAligns[2].
        m_hAlign->setCurrentIndex(content.Align & Qt::AlignHCenter ? 1
                                  : content.Align & Qt::AlignRight ? 2
                                                                   : 0);
        m_vAlign->setCurrentIndex(content.Align & Qt::AlignVCenter  ? 1
                                  : content.Align & Qt::AlignBottom ? 2
                                                                    : 0);
        const int bits[] = {fsLeft, fsTop, fsRight, fsBottom};
        for (int i = 0; i < 4; ++i)
            m_frameSide[i]->setChecked(frame.Sides & bits[i]);
        // A line object has its own width and colour. It shares the frame fields with the other
        // kinds, and ApplyObject() makes the same distinction when writing back.
        m_frameWidth->setValue(o->Kind == TReportObjectKind::Line ? o->LineWidth : frame.Width);
        m_frameColorValue = o->Kind == TReportObjectKind::Line ? o->LineColor : frame.Color;
        m_fillOn->setChecked(o->Fill.isValid());
        // Without a fill, white serves as the starting colour for the dialog and the tick box. The
        // button below is given o->Fill itself, so it shows no strip in that case.
        m_fillColorValue = o->Fill.isValid() ? o->Fill : QColor(Qt::white);
        setColorButton(m_textColor, m_textColorValue);
        setColorButton(m_frameColor, m_frameColorValue);
        setColorButton(m_fillColor, o->Fill);
        // The timetable keeps only its fonts and frame.
        for (QWidget *w :
             std::initializer_list<QWidget *>{m_name, m_left, m_top, m_width, m_height, m_text, m_hAlign,
                                              m_vAlign, m_wrap, m_textColor, m_fillOn, m_fillColor})
            w->setEnabled(!timetable);
        // Has to follow the loop above, which would otherwise enable the text field again for an
        // ordinary table. Text in a table is edited by cell, in the cell group.
        m_text->setEnabled(!timetable && !table);
        m_image->setVisible(o->Kind == TReportObjectKind::Image);
        const QRect cells = m_canvas->CellRange();
        if (table && cells.isValid()) {
            // Rows and columns are counted from 0 in the range and from 1 on the label. Top 0,
            // bottom 1, left 2, right 2 is more than one cell, so it reads as rows 1-2, columns
            // 3-3.
            m_cellLabel->setText(cells.width() == 1 && cells.height() == 1
                                     ? S("第%1行 第%2列").arg(cells.top() + 1).arg(cells.left() + 1)
                                     : S("第%1-%2行 第%3-%4列")
                                           .arg(cells.top() + 1)
                                           .arg(cells.bottom() + 1)
                                           .arg(cells.left() + 1)
                                           .arg(cells.right() + 1));
            // Of a range of cells, only the top left one's text is shown, and ApplyCellText()
            // writes to that same cell.
            m_cellText->setText(o->Table.Cell(cells.top(), cells.left()).Content.Text);
        }
    }
    m_loading = false;
}

// Starts from a copy of the current page setup, so any setting without a field here keeps its
// value.
void TDesignPropertyPanel::ApplyPage()
{
    if (m_loading)
        return;
    TReportPageSetup p = m_doc->Template().Page;
    p.PaperWidth = m_paperW->value();
    p.PaperHeight = m_paperH->value();
    p.LeftMargin = m_marginL->value();
    p.TopMargin = m_marginT->value();
    p.RightMargin = m_marginR->value();
    p.BottomMargin = m_marginB->value();
    p.Rows = m_rows->value();
    p.RowGap = m_rowGap->value();
    if (!m_doc->SetPage(p))
        Refresh(); // refused: show what the page still is
}

// Works on a copy of the band, changes the three properties shown and submits it whole. Without a
// current band there is nothing to write, and the call ends at once.
void TDesignPropertyPanel::ApplyBand()
{
    const int index = m_canvas->CurrentBand();
    const TReportBand *band = m_doc->Band(index);
    if (m_loading || !band)
        return;
    TReportBand b = *band;
    b.Height = m_bandHeight->value() * u;
    b.DataSet = m_bandData->currentText().trimmed();
    b.StartNewPage = m_bandNewPage->isChecked();
    if (!m_doc->SetBand(index, b))
        Refresh();
}

// Kept apart from ApplyObject() because position and size go through SetGeometry() as one
// rectangle, converted from millimetres to report units.
void TDesignPropertyPanel::ApplyGeometry()
{
    if (m_loading)
        return;
    if (!m_doc->SetGeometry(Single(), QRectF(m_left->value() * u, m_top->value() * u, m_width->value() * u,
                                             m_height->value() * u)))
        Refresh();
}

// Collects the font and frame from the fields, then takes one of two routes: a table is restyled
// or renamed, while any other object is copied, changed and stored whole. If nothing was stored,
// the fields are loaded again.
void TDesignPropertyPanel::ApplyObject()
{
    const TDesignRef ref = Single();
    const TReportObject *current = m_doc->Object(ref);
    if (m_loading || !current)
        return;
    TReportFont font;
    // A family field left blank falls back to the default family, so an empty name is not stored.
    font.Family = m_font->currentText().trimmed();
    if (font.Family.isEmpty())
        font.Family = QString::fromUtf8(kReportDefaultFamily);
    font.Size = m_fontSize->value();
    font.Bold = m_bold->isChecked();
    font.Italic = m_italic->isChecked();
    font.Underline = m_underline->isChecked();
    TReportFrame frame;
    const int bits[] = {fsLeft, fsTop, fsRight, fsBottom};
    for (int i = 0; i < 4; ++i)
        if (m_frameSide[i]->isChecked())
            frame.Sides |= bits[i];
    frame.Width = m_frameWidth->value();
    frame.Color = m_frameColorValue;

    bool done = false;
    if (current->Kind == TReportObjectKind::Table) {
        // Fonts and frames of a table belong to its cells; the panel shows
        // the first cell's, and only a change of them restyles every cell.
        const TReportTableCell &first = current->Table.Cell(0, 0);
        // editingFinished also comes when a field merely loses focus, so the comparison keeps a
        // table from being restyled without a change. A new name is looked at only when the style
        // is the same, and a timetable is not renamed.
        const bool restyle = !(font == first.Content.Font) || !(frame == first.Frame);
        const QString name = m_name->text().trimmed();
        if (restyle)
            done = m_doc->SetTableStyle(ref, font, frame);
        else if (name != current->Name && !TDesignDocument::IsTimetable(*current)) {
            TReportObject o = *current;
            o.Name = name;
            done = m_doc->SetObject(ref, o);
        }
    } else {
        TReportObject o = *current;
        o.Name = m_name->text().trimmed();
        o.Content.Text = m_text->text();
        o.Content.Font = font;
        o.Content.WordWrap = m_wrap->isChecked();
        o.Content.TextColor = m_textColorValue;
        // currentIndex() is -1 when no entry is chosen. Raising it to 0 keeps the array access in
        // range and means left or top.
        o.Content.Align =
            kHAligns[std::max(0, m_hAlign->currentIndex())] | kVAligns[std::max(0, m_vAlign->currentIndex())];
        if (o.Kind == TReportObjectKind::Line) {
            o.LineWidth = frame.Width;
            o.LineColor = frame.Color;
        } else {
            o.Frame = frame;
        }
        // An invalid QColor stands for no fill, and Refresh() reads it back through isValid().
        o.Fill = m_fillOn->isChecked() ? m_fillColorValue : QColor();
        done = m_doc->SetObject(ref, o);
    }
    if (!done)
        Refresh();
}

// Writes to the top left cell of the chosen range and leaves the texts of the other cells alone.
void TDesignPropertyPanel::ApplyCellText()
{
    const QRect cells = m_canvas->CellRange();
    if (m_loading || !cells.isValid())
        return;
    m_doc->SetCellText(Single(), cells.top(), cells.left(), m_cellText->text());
}

// The target must be one of the colour members that ApplyObject() reads, and it is set before that
// call so the new colour is in the stored object. A cancelled dialog returns an invalid colour and
// changes nothing.
void TDesignPropertyPanel::PickColor(QColor &target)
{
    const QColor c = QColorDialog::getColor(target.isValid() ? target : QColor(Qt::black), this);
    if (!c.isValid())
        return;
    target = c;
    ApplyObject();
}

// An empty path or a file that cannot be opened ends the pick with the object untouched.
void TDesignPropertyPanel::PickImage()
{
    const TDesignRef ref = Single();
    const TReportObject *current = m_doc->Object(ref);
    if (!current)
        return;
    const QString file = AskOpenPath(this, S("选择图片"), S("图片 (*.png *.jpg *.jpeg *.bmp)"));
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    // Decoding is only a test that the file holds a picture. The object gets the file's bytes as
    // they are, so the picture keeps its original encoding and compression.
    if (QImage::fromData(bytes).isNull()) {
        ShowMessageBox(S("不是可用的图片文件"));
        return;
    }
    TReportObject o = *current;
    o.Image = bytes;
    m_doc->SetObject(ref, o);
}
