// Windows raises no signal for a closed connection, and its display is never lost.
#include "window/platform/display_loss.h"

namespace sunmirrors {

void SurviveClosedConnections() {}

}  // namespace sunmirrors
