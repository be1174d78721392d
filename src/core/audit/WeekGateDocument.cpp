/*
 * Carries approvals and findings between a request and its answer. A sender writes keys with
 * SetWeekApproved; TWeekRequest reads them back into its TWeekApproval member, which holds them
 * for the thread until the object goes. So the object has to exist before the commits it speaks
 * for, and Answer has to be called after them. On the other side WeekFindingsOf turns the answer
 * back into findings, whose keys can be sent along as approved.
 */
#include "core/audit/WeekGateDocument.h"

#include "core/api/QMsgPack.h"

#include <array>

namespace
{

const QString kApproved = QStringLiteral("WeekApproved");
const QString kFindings = QStringLiteral("WeekFindings");

// Kinds by name in the documents, so that the order of the enum is nobody's concern.
constexpr std::array<std::pair<TWeekFindingKind, const char *>, 9> kKinds{{
    {TWeekFindingKind::Clash, "Clash"},
    {TWeekFindingKind::Place, "Place"},
    {TWeekFindingKind::Extra, "Extra"},
    {TWeekFindingKind::Closed, "Closed"},
    {TWeekFindingKind::Merged, "Merged"},
    {TWeekFindingKind::Fixed, "Fixed"},
    {TWeekFindingKind::OrderStale, "OrderStale"},
    {TWeekFindingKind::OrderTeacher, "OrderTeacher"},
    {TWeekFindingKind::OrderSpan, "OrderSpan"},
}};

QString kindName(TWeekFindingKind kind)
{
    for (const auto &[k, name] : kKinds)
        if (k == kind)
            return QString::fromLatin1(name);
    return QString();
}

// The way back from kindName. A name outside the table reads as Clash, so the finding keeps its
// key and text all the same.
TWeekFindingKind kindOf(const QString &name)
{
    for (const auto &[k, n] : kKinds)
        if (name == QLatin1String(n))
            return k;
    return TWeekFindingKind::Clash;
}

} // namespace

void SetWeekApproved(TQMsgPack &request, const QStringList &keys)
{
    // Keys are appended below, so a list already in the request goes first; otherwise the keys of
    // an earlier call would still count as approved.
    request.Remove(kApproved);
    TQMsgPack *list = request.ForcePath(kApproved);
    for (const QString &k : keys)
        list->AddArrayItem()->SetString(k);
}

QStringList WeekApprovedOf(const TQMsgPack &request)
{
    QStringList keys;
    if (const TQMsgPack *list = request.ItemByPath(kApproved))
        for (int i = 0; i < list->Count(); ++i)
            keys << list->Items(i)->AsString();
    return keys;
}

void SetWeekFindings(TQMsgPack &response, const TWeekFindings &findings)
{
    response.Remove(kFindings);
    TQMsgPack *list = response.ForcePath(kFindings);
    for (const TWeekFinding &f : findings) {
        TQMsgPack *item = list->AddArrayItem();
        item->SetString(QStringLiteral("Kind"), kindName(f.Kind));
        item->SetString(QStringLiteral("Key"), f.Key);
        item->SetString(QStringLiteral("Text"), f.Text);
        item->SetInteger(QStringLiteral("Row"), f.Row);
    }
}

TWeekFindings WeekFindingsOf(const TQMsgPack &response)
{
    TWeekFindings findings;
    const TQMsgPack *list = response.ItemByPath(kFindings);
    if (!list)
        return findings;
    for (int i = 0; i < list->Count(); ++i) {
        const TQMsgPack *item = list->Items(i);
        TWeekFinding f;
        f.Kind = kindOf(item->AsString(QStringLiteral("Kind")));
        f.Key = item->AsString(QStringLiteral("Key"));
        f.Text = item->AsString(QStringLiteral("Text"));
        f.Row = item->AsInt64(QStringLiteral("Row"));
        // Approvals are matched by key, so an item without one is left out.
        if (!f.Key.isEmpty())
            findings << f;
    }
    return findings;
}

TWeekRequest::TWeekRequest(const TQMsgPack &request) : m_approval(WeekApprovedOf(request)) {}

void TWeekRequest::Answer(TQMsgPack &response) const
{
    // With nothing refused the response is left untouched; otherwise it gets the findings of the
    // last refusal.
    if (!m_approval.Refused().isEmpty())
        SetWeekFindings(response, m_approval.Refused());
}
