// A display's connection that the other end closes is seen and reported, not a silent end.
#pragma once

namespace sunmirrors {

// A write to a display's connection that the other end has closed fails instead of killing the
// program with SIGPIPE, so that the loss is seen and reported. Call before anything connects.
void SurviveClosedConnections();

}  // namespace sunmirrors
