// Emscripten's own helpers that SDL's audio driver calls by name from its inline JavaScript. Its
// downloadable port asks for them at link time; our SDL, built from Debian's sources, cannot,
// so this function, called once at start-up, depends on them and keeps them in the build.
mergeInto(LibraryManager.library, {
  sawdust_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  sawdust_keep_sdl_helpers: function () {},
});
