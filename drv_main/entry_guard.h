// The one wall between the driver's C++ and the host: whatever an entry or an
// export throws (std::bad_alloc from new, gSOAP's and the standard library's
// allocations, std::length_error) ends at it. The host is not C++-aware of the
// driver's exceptions, and one escaping into its dispatcher ends the recorder.
#pragma once

#include <cxxabi.h>

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

// One line naming the entry and what was thrown.
void log_escaped_exception(const char* entry, const char* what);

// Runs body and answers its result; if it throws, logs one line naming the
// entry and answers failure instead (nothing for a void entry, an empty text
// for a text one). What the body had built is freed by its own unwinding.
template <typename Failure, typename Body>
auto guarded(const char* entry, Failure failure, Body&& body) -> decltype(body()) {
    using R = decltype(body());
    try {
        return body();
    } catch (abi::__forced_unwind&) {
        throw;  // thread cancellation must unwind through to its end
    } catch (const std::exception& e) {
        log_escaped_exception(entry, e.what());
    } catch (...) {
        log_escaped_exception(entry, "unknown exception");
    }
    if constexpr (std::is_void_v<R>) {
        (void)failure;
        return;
    } else if constexpr (std::is_same_v<R, std::string>) {
        (void)failure;
        return std::string();
    } else {
        return static_cast<R>(failure);
    }
}

// A callback-table entry behind the wall: the function the host's table
// holds, with the entry's own parameter list.
template <auto Entry, const char* Name, auto Failure>
struct GuardedEntry;

template <typename R, typename... A, R (*Entry)(A...), const char* Name, auto Failure>
struct GuardedEntry<Entry, Name, Failure> {
    static R call(A... args) {
        return guarded(Name, Failure, [&]() -> R { return Entry(std::forward<A>(args)...); });
    }
};
