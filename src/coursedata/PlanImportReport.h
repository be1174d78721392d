#pragma once
// Progress, stage texts and row errors of a plan import, through the task
// runner when there is one.
#include "core/task/QwThread.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

class TPlanImportReport
{
public:
    explicit TPlanImportReport(TQwthread *task) : m_task(task) {}

    void Text(const QString &text) const
    {
        if (m_task)
            m_task->PostText(text, 1);
    }
    void Stage(int position, const QString &text) const
    {
        if (m_task)
            m_task->PostProgress(9, position);
        Text(text);
    }
    bool Stopped() const { return m_task && m_task->Stop(); }

    void Error(int sheetRow, const QString &reason)
    {
        m_errors.emplace_back(sheetRow, QStringLiteral("第%1行：%2").arg(sheetRow).arg(reason));
    }
    bool HasErrors() const { return !m_errors.empty(); }
    // The errors by sheet row (in the order found within a row), posted one
    // line each; answers them.
    QStringList PostErrors()
    {
        std::stable_sort(m_errors.begin(), m_errors.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList lines;
        for (const auto &e : m_errors) {
            lines << e.second;
            Text(e.second);
        }
        return lines;
    }

private:
    TQwthread *m_task;
    std::vector<std::pair<int, QString>> m_errors;
};
