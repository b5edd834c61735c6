#pragma once

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

namespace sawdust {

// Keeps every shared library loaded so far mapped until the process ends. SDL unloads the back
// ends it opened (X11, the GL driver, the sound server's or ALSA's library) when it shuts them
// down; what they never freed then shows in leak reports as allocations of an unknown module,
// which no suppression can name, and what their globals still held turns into leaks. Pinned,
// their own leftovers are attributed to them (and suppressed as system leaks), and ours still show.
inline void PinLoadedLibraries() {
#ifndef __EMSCRIPTEN__ // a browser has no shared libraries to pin
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0') {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); // a no-op if not loaded
            }
            return 0;
        },
        nullptr);
#endif
}

} // namespace sawdust
