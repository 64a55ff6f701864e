// What the harness does with X protocol errors instead of Xlib's default, which ends the test
// process and leaves every server it started running.
#pragma once

namespace sunmirrors::testing_x {

// Installs the handler: requests on a window that has just gone are ignored (windows come and
// go while a test walks the tree); any other error is told on stderr, and the test fails on what
// it then sees.
void HandleXErrors();

}  // namespace sunmirrors::testing_x
