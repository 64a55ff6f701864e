# The browser platform, built with emscripten.
