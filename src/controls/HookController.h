#pragma once
// Lets plain routines watch the GUI thread's input and window moves through
// one application-wide event filter, installed only while someone listens.
//
// Kinds:    0 keyboard (key presses and releases), 1 mouse (button presses
//           and double clicks), 2 window position (a top-level window moved
//           or resized), 3 messages (key presses), 4 window life (a
//           top-level window shown, hidden or activated).
// Each event is dispatched once per kind, to the subscribers from the last
// added to the first; all of them share one override value starting at 0. A
// non-zero override consumes the event (it goes no further). An exception
// from a subscriber is reported and the walk goes on.
class QEvent;
class QObject;

enum THookKind { hkKeyboard = 0, hkMouse = 1, hkWindowPos = 2, hkMessage = 3, hkWindowLife = 4 };

// The watched object, the event and the shared override.
using THookSubscriber = void (*)(QObject *watched, QEvent *event, int &result);

void AddHookSubscriber(THookKind kind, THookSubscriber subscriber);
// Removes the first occurrence from each kind.
void RemoveHookSubscriber(THookSubscriber subscriber);
// Whether the filter of a kind is installed (it is while the kind has subscribers).
bool HookInstalled(THookKind kind);
int HookSubscriberCount(THookKind kind);
