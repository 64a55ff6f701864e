// The number of frames the program says it drew, printed at exit when SUNMIRRORS_FRAME_COUNT=1.
#pragma once

#include <optional>
#include <string>

namespace sunmirrors::testing_x {

// The count in the program's stdout ("frames: N"), or nullopt when it printed none.
std::optional<long> PrintedFrames(const std::string& out);

}  // namespace sunmirrors::testing_x
