// Debug builds check that toolkit objects (controls, paint managers, windows) are touched on the
// window thread only: the thread that runs the message loop, i.e. the one that attached the
// backend or last reset the loop. The check follows the loop: a test that attaches a backend on
// its own thread makes that thread the window thread. While no backend is attached there is no
// loop for another thread to race with, and controls may be built anywhere.
//
// A failed check prints where it was made and aborts. Release builds check nothing.
#pragma once

namespace ui {

// True on the window thread, and on any thread while no backend is attached.
bool MayTouchToolkit();

// The default arguments name the caller (both compilers provide these built-ins; clang 14 has no
// std::source_location with this library).
#ifdef NDEBUG
inline void AssertWindowThread(const char* = nullptr, int = 0, const char* = nullptr) {}
#else
void AssertWindowThread(const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                        const char* function = __builtin_FUNCTION());
#endif

}  // namespace ui
