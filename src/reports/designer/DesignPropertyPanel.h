#pragma once
// The properties of what is selected: the page when nothing is, the band
// clicked, or the one selected object (geometry, text, font, colour,
// alignment, frame, fill) and, for a table, its chosen cells. Each change
// is one edit of the document.
#include "reports/designer/DesignDocument.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDesignCanvas;

class TDesignPropertyPanel : public QWidget
{
    Q_OBJECT
public:
    TDesignPropertyPanel(TDesignDocument *doc, TDesignCanvas *canvas, QWidget *parent = nullptr);
    // The data source names a band may take.
    void SetSourceNames(const QStringList &names);
    void Refresh();

    QGroupBox *PageGroup() const { return m_pageGroup; }
    QGroupBox *BandGroup() const { return m_bandGroup; }
    QGroupBox *ObjectGroup() const { return m_objectGroup; }
    QGroupBox *CellGroup() const { return m_cellGroup; }
    QLineEdit *TextEdit() const { return m_text; }
    QDoubleSpinBox *LeftSpin() const { return m_left; }
    QLabel *TimetableNote() const { return m_timetableNote; }
    QLineEdit *CellTextEdit() const { return m_cellText; }
    QDoubleSpinBox *FontSizeSpin() const { return m_fontSize; }
    // 0 left, 1 top, 2 right, 3 bottom
    QCheckBox *FrameSideBox(int side) const { return m_frameSide[side]; }

private:
    void ApplyPage();
    void ApplyBand();
    void ApplyGeometry();
    void ApplyObject();
    void ApplyCellText();
    void PickColor(QColor &target);
    void PickImage();
    TDesignRef Single() const;

    TDesignDocument *m_doc;
    TDesignCanvas *m_canvas;
    bool m_loading = false;

    QGroupBox *m_pageGroup, *m_bandGroup, *m_objectGroup, *m_cellGroup;
    QDoubleSpinBox *m_paperW, *m_paperH, *m_marginL, *m_marginT, *m_marginR, *m_marginB, *m_rowGap;
    QSpinBox *m_rows;
    QLabel *m_bandKind;
    QDoubleSpinBox *m_bandHeight;
    QComboBox *m_bandData;
    QCheckBox *m_bandNewPage;
    QLineEdit *m_name, *m_text;
    QDoubleSpinBox *m_left, *m_top, *m_width, *m_height, *m_fontSize, *m_frameWidth;
    QFontComboBox *m_font;
    QCheckBox *m_bold, *m_italic, *m_underline, *m_wrap, *m_fillOn;
    QCheckBox *m_frameSide[4];
    QComboBox *m_hAlign, *m_vAlign;
    QPushButton *m_textColor, *m_frameColor, *m_fillColor, *m_image;
    QLabel *m_timetableNote;
    QLabel *m_cellLabel;
    QLineEdit *m_cellText;
    QColor m_textColorValue, m_frameColorValue, m_fillColorValue;
};
