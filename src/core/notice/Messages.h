#pragma once
// The program's message box, question box and text window, reachable from
// every layer. The windows themselves live in the widget library, which
// installs them at start-up (InstallMessageWindows); without them, the texts
// go to the warning log and each box answers its first button.
#include <QString>

#include <functional>

// Message box flags and answers, as the callers pass and test them.
namespace MB
{
inline constexpr int OK = 0x00, OKCANCEL = 0x01, ABORTRETRYIGNORE = 0x02, YESNOCANCEL = 0x03, YESNO = 0x04,
                     RETRYCANCEL = 0x05;
inline constexpr int ICONERROR = 0x10, ICONQUESTION = 0x20, ICONWARNING = 0x30, ICONINFORMATION = 0x40;
inline constexpr int DEFBUTTON2 = 0x100, DEFBUTTON3 = 0x200;
} // namespace MB
namespace ID
{
inline constexpr int OK = 1, CANCEL = 2, ABORT = 3, RETRY = 4, IGNORE = 5, YES = 6, NO = 7;
} // namespace ID

struct TMessageWindows {
    std::function<int(const QString &text, const QString &caption, int flags)> MessageBox;
    std::function<void(const QString &text, const QString &caption)> TextWindow;
};
void SetMessageWindows(TMessageWindows windows);

// "● " + text + CR LF; an empty text gives an empty text.
QString BulletLine(const QString &text);
QString MakeBulletLine(const QString &text);

// The database failure texts that users can act on, in their own words.
QString DatabaseErrorText(const QString &text);

// Empty caption: "提示"; flags 0: information icon with an OK button.
// Answers the button pressed (ID::...).
int ShowMessageBox(const QString &text, const QString &caption = QString(), int flags = 0);
// Kind 0: OK/Cancel, True on Cancel; kind 1: Yes/No, True on No; other
// kinds show nothing and answer False. Callers cancel their action on True.
bool ConfirmDeclined(const QString &text, int kind);
// The text window (caption "信息显示" when caption is empty).
void ShowTextWindow(const QString &text, const QString &caption = QString());
// ShowTextWindow after DatabaseErrorText.
void ShowDatabaseError(const QString &text, const QString &caption = QString());

// Wait loops call it between checks of their task.
void SleepBriefly();

// a * b / c rounded half away from zero, in 64 bits; -1 when c is 0.
int MulDiv(int a, int b, int c);
