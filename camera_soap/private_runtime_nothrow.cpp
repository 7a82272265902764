// Debian builds its libgsoap++.a as position-independent executable code,
// which reaches libstdc++'s std::nothrow tag by a PC-relative address: such an
// object links into a shared library only when that address is the library's
// own. The tag carries no data (nothrow operator new only looks at its type),
// so a local one serves the runtime as well as libstdc++'s. Declared under its
// mangled name without <new>, whose declaration would clash with this one.
__attribute__((visibility("hidden"))) extern const char private_runtime_nothrow asm("_ZSt7nothrow");
const char private_runtime_nothrow = 0;
