#pragma once

// SIGTERM (a session ending) and SIGINT end the event loop like closing the
// main window does, so that shut-down runs in order: the project connection
// is optimised and closed instead of being cut off. Call once, after the
// application object exists.
void QuitOnTerminationSignals();
