/*
 * Detaches Xlib's list of spare entries under the display lock, then frees them outside it.
 */
#include "window/platform/x11/x11_event_memory.h"

#include <X11/Xlibint.h>
#include <malloc.h>

namespace sunmirrors {

void ReleaseEventMemory(Display* display) {
  LockDisplay(display);
  _XQEvent* entry = display->qfree;
  // With no spare left, Xlib allocates its next entry afresh.
  display->qfree = nullptr;
  UnlockDisplay(display);
  while (entry != nullptr) {
    _XQEvent* next = entry->next;
    Xfree(entry);
    entry = next;
  }
  malloc_trim(0);
}

}  // namespace sunmirrors
