// Preloaded by the end-to-end tests into the sanitized program and their own
// X client: keeps every library loaded at run time in memory until the end.
// SPDX-License-Identifier: MIT
//
// Mesa unloads its driver when the display closes at exit, before
// LeakSanitizer reports; a leak of the driver's would then show only
// addresses in no library, which no suppression by the library's name can
// match. Kept, the driver and what it loaded name their frames.
#include <dlfcn.h>

extern "C" int dlclose(void *)
{
    return 0;
}
