#pragma once
// Forbidden and fixed slot rules: one course.disable header per rule, its
// objects in course.disable.object and its marked slots in
// course.disable.line. These routines list, fill and save rules for the
// rule editors; they keep no state. Reads go through query lists, writes
// through one command document each.
#include <QString>
#include <QStringList>

class TQMemTable;
class TRemoteApi;

// Rule kinds (disable_type).
namespace DisableKind
{
constexpr int School = 1001;
constexpr int Class = 1002;
constexpr int ClassHours = 1003;
constexpr int Course = 1004;
constexpr int ClassTeacher = 1005;
constexpr int Teacher = 1006;
constexpr int TeacherGroup = 1007;
constexpr int Place = 1008;
} // namespace DisableKind

// The object column of a kind ("class_id", ...); field is left as it was
// for the school-wide kind and unknown codes.
void GetDisableObjectField(int disableType, QString &field);
// "class_id" -> "class_name".
QString DisableObjectNameField(const QString &objectField);

// The display text of one row (0-based) of an object list, as the rule
// name is built from.
QString DisableObjectText(int disableType, const TQMemTable &objects, int row);
// Name: the first three texts joined by ";" and "等等" when there are more
// than one; list: every text joined by ";".
void BuildDisableRuleName(int disableType, const TQMemTable &objects, QString &name, QString &objectList);

// The rules of a kind (id, name, active, sequence, checked 0) in their
// display order; the destination is emptied first and closed when empty.
bool LoadDisableRuleList(TRemoteApi &api, TQMemTable &dest, int disableType);
// The objects of one rule with the kind's display columns and checked 0.
bool LoadDisableObjects(TRemoteApi &api, TQMemTable &dest, int orderId, int disableType);
// Fills a rule's object list from loaded or picked rows, each object once.
void MergePickedDisableObjects(int disableType, TQMemTable &source, TQMemTable &dest);
// Drops every row whose "checked" is not 0.
void DeleteCheckedDisableObjects(int disableType, TQMemTable &list);
// Writes one rule with its objects in one command document: an insert, or
// an update of api.CurrentId in edit mode, where objects no longer listed
// are deleted in the same document. True when the document succeeded (the
// data layer showed its message otherwise).
bool SaveDisableRule(TRemoteApi &api, TQMemTable &objects, int disableType, int sequence, bool active);
