#pragma once
#include <QString>

#include <functional>

// Where the data layer shows a plain message (a failed open, a side database
// that could not be prepared). The data layer has no widgets: the program
// points this at its message box at start-up; until then the text goes to
// the warning log. Texts passed here never carry a key.
namespace DbNotice
{

using THandler = std::function<void(const QString &text)>;

void SetHandler(THandler handler); // empty: back to the warning log
void Show(const QString &text);

} // namespace DbNotice
