#pragma once
// The template being designed, apart from any widget: every edit is one
// undoable command on its own history, and a save point tells whether the
// template changed since it was loaded or saved.
#include "reports/engine/ReportTemplate.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVector>

#include <functional>

class QUndoStack;

// An object of the template: its band and its place in the band.
struct TDesignRef {
    int Band = -1;
    int Object = -1;
    bool operator==(const TDesignRef &) const = default;
};

// What the palette adds.
enum class TDesignTool { Text, Line, Rect, Image, Table, Diagonal, Grid };

// A data source offered to the designer: its name, fields and the
// "field=caption" alias lines.
struct TDesignSource {
    QString Name;
    QStringList Fields;
    QStringList Aliases;
};

class TDesignDocument : public QObject
{
    Q_OBJECT
public:
    explicit TDesignDocument(QObject *parent = nullptr);
    ~TDesignDocument() override;

    const TReportTemplate &Template() const { return m_template; }
    // A fresh start: the template as given, no history, nothing modified.
    void Load(const TReportTemplate &report);
    QUndoStack *UndoStack() const { return m_undo; }
    bool IsModified() const;
    void MarkSaved();

    const TReportObject *Object(const TDesignRef &ref) const;
    const TReportBand *Band(int band) const;
    // The object's rectangle in band units (a line: its bounding box).
    static QRectF ObjectRect(const TReportObject &object);
    // The timetable table is rebuilt from the calendar at every load: only
    // its fonts and frame are the template's.
    static bool IsTimetable(const TReportObject &object);
    // To the nearest millimetre, in report units.
    static double Snap(double units);
    // A palette object with its default size at the given place (snapped).
    static TReportObject NewObject(TDesignTool tool, QPointF pos);
    // "[source."field"]"
    static QString FieldExpression(const QString &source, const QString &field);

    // Each edit pushes one command and answers true; a refused or empty
    // edit pushes nothing and answers false.
    int AddObject(int band, TReportObject object); // its index, -1 when refused
    int AddField(int band, QPointF pos, const QString &source, const QString &field);
    bool MoveObjects(const QList<TDesignRef> &refs, double dx, double dy);
    bool SetGeometry(const TDesignRef &ref, const QRectF &rect);
    bool DeleteObjects(const QList<TDesignRef> &refs);
    // Copies land offset by 5 mm from their originals, in the given band.
    QList<TDesignRef> Paste(int band, const QVector<TReportObject> &objects);
    // Properties of an object (geometry, text, font, colours, frame ...).
    bool SetObject(const TDesignRef &ref, const TReportObject &object);
    bool SetBandHeight(int band, double units);
    bool SetBand(int band, const TReportBand &props); // its objects are kept
    bool SetPage(const TReportPageSetup &page);

    // Tables.
    bool SetColumnWidth(const TDesignRef &ref, int col, double units);
    bool SetRowHeight(const TDesignRef &ref, int row, double units);
    bool SetCellText(const TDesignRef &ref, int row, int col, const QString &text);
    bool JoinCells(const TDesignRef &ref, int left, int top, int right, int bottom);
    bool SplitCell(const TDesignRef &ref, int row, int col);
    // Font and frame of every cell (the ones a timetable table keeps).
    bool SetTableStyle(const TDesignRef &ref, const TReportFont &font, const TReportFrame &frame);

    // Field references of the template that none of the sources has
    // ("source.field"), the generated timetable left out.
    QStringList UnknownFields(const QList<TDesignSource> &sources) const;

signals:
    void Changed();

private:
    friend class TDesignCommand;
    void Replace(const TReportTemplate &report);
    bool Apply(const QString &text, const std::function<bool(TReportTemplate &)> &edit);
    bool ApplyTable(const TDesignRef &ref, const QString &text,
                    const std::function<bool(TReportTable &)> &edit);
    QString UniqueName(const TReportTemplate &report, const QString &base) const;

    TReportTemplate m_template;
    QUndoStack *m_undo = nullptr;
};
