#pragma once

// Qt's raster engine hands parts of a large fill or image scaling to the
// global thread pool and waits for them. A pool thread the system cannot
// make (no address space left for its stack) never runs its part, and the
// drawing waits for ever. So the pool's threads are made here, once, and
// kept: drawing never has to make one. The pool gets as many as can be made
// twice over, up to its own count, so that other threads still find room.
// False when not one could be made: the program cannot draw and must end.
// Call once, after the application object exists and before any window.
bool StartDrawingThreads();

// "内存不足…": what the program says when it ends for that.
const char *DrawingThreadsFailedText();
