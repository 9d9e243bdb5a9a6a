// Points a test process at the tests' private X server, never at the
// developer's own display.
// SPDX-License-Identifier: MIT
#pragma once

// Sets DISPLAY from the state file named by OOVA_XSERVER_STATE and selects
// Mesa's software renderer. Returns false, with DISPLAY unset, when there is
// no private server to use.
bool useTestDisplay();
