// Gives back the memory Xlib kept from a backlog of events once they have all been handled.
#pragma once

using Display = struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's name

namespace sunmirrors {

// Xlib keeps every queue entry it ever made for reuse, one per event of the longest backlog it
// read: after a flood of 100,000 moves, about 20 MB. Frees them and returns the memory to the
// system. Only for a display whose queue is empty, used from this thread alone.
void ReleaseEventMemory(Display* display);

}  // namespace sunmirrors
