#pragma once
// Whether this build can start threads. The web build without them (a page that is not
// cross-origin isolated cannot start any) defines TS_NO_THREADS: workers keep their queues and
// the app shell runs their due jobs on the main thread between frames, the drawing pool has no
// helpers and sounds are decoded where they are asked for.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TS_NO_THREADS 1
#endif
