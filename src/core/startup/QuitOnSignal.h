#pragma once

// SIGTERM (a session ending) and SIGINT end the event loop like closing the
// main window does, so that shut-down runs in order: the project connection
// is optimised and closed instead of being cut off. Every running loop ends,
// a modal dialog's too. A GUI thread that does not take the signal within
// a few seconds is stuck, and the signal then ends the program at once.
// Call once, after the application object exists.
void QuitOnTerminationSignals();

// True once such a signal arrived: code about to show a dialog or to enter
// the main loop skips it and shuts down instead.
bool TerminationRequested();
