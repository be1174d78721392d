#pragma once
// The exam table: dates across, sessions down (morning, afternoon, evening),
// two label columns whose part-of-day cells merge, and one cell per exam
// item ("code" over "start~end").
#include "grids/base/MCStringGrid.h"
#include "timetable/exam/ExamLayout.h"

#include <QDate>

#include <functional>
#include <memory>

class TQMemTable;
class TRemoteApi;

class TExamGrid : public TMCStringGrid
{
    Q_OBJECT
public:
    explicit TExamGrid(QWidget *parent = nullptr);
    ~TExamGrid() override;

    void InitSize();
    // Lays out the table and reads the sessions shown; every cell is emptied.
    void Build(int days, int totalSessions, int evening, int afternoon, int morning, const QDate &startDate);
    void SetTitle(const QString &text);
    QString Title() const { return m_title; }
    // Writes an item into its cell; an unknown session changes nothing.
    void SetSessionCell(int day, int sessionId, const QString &code, const QString &startTime,
                        const QString &endTime);
    // The session of the current row, 0 when there is none.
    int GetCurrentSessionId() const;
    // The table row of a session, -1 when it is not shown.
    int RowOfSession(int sessionId) const;
    const TExamCounts &Counts() const { return m_counts; }
    const QDate &StartDate() const { return m_startDate; }
    int SessionRows() const;

    std::function<void()> OnDblClick;

protected:
    void DrawCell(QPainter &painter, int ACol, int ARow, const QRect &ARect, TGridDrawState AState) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void MergeLabelCells(int ACol, int ARow, int &ALeft, int &ATop, int &ARight, int &ABottom) const;

    TExamCounts m_counts;
    QDate m_startDate;
    QString m_title;
    std::unique_ptr<TQMemTable> m_sessions;
    std::unique_ptr<TRemoteApi> m_api;
};
