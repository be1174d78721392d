#pragma once
#include <QString>

#include <functional>

// Where the data layer shows a plain message (a failed open, a side database
// that could not be prepared): the program's message box (Messages.h), or a
// handler set here instead (tests collect the texts). Texts passed here never
// carry a key.
namespace DbNotice
{

using THandler = std::function<void(const QString &text)>;

void SetHandler(THandler handler); // empty: back to the message box
void Show(const QString &text);

} // namespace DbNotice
