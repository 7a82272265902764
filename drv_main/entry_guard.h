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

// The answer of an entry or export that could not run its body.
template <typename R, typename Failure>
R failure_answer(Failure failure) {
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

// Runs body and answers its result; if it throws, logs one line naming the
// entry and answers failure instead (nothing for a void entry, an empty text
// for a text one). What the body had built is freed by its own unwinding.
template <typename Failure, typename Body>
auto shielded(const char* entry, Failure failure, Body&& body) -> decltype(body()) {
    using R = decltype(body());
    try {
        return body();
    } catch (abi::__forced_unwind&) {
        throw;  // thread cancellation must unwind through to its end
    } catch (const std::exception& e) { log_escaped_exception(entry, e.what()); } catch (...) {
        log_escaped_exception(entry, "unknown exception");
    }
    return failure_answer<R>(failure);
}

// The exports in flight. The host unloads the library after msbdrv_release,
// so release closes this to new exports and waits for the ones running: an
// export still running in unloaded code ends the process.
namespace export_calls {
// False when the driver is released: the export then answers its failure.
bool enter();
void leave();
// msbdrv_init opens it again.
void open();
// Closes it and waits at most seconds for the exports in flight to return;
// false when some are still running.
bool close_and_drain(int seconds);
}  // namespace export_calls

class ExportCall {
public:
    ExportCall() : entered_(export_calls::enter()) {}
    ~ExportCall() {
        if (entered_) export_calls::leave();
    }
    ExportCall(const ExportCall&) = delete;
    ExportCall& operator=(const ExportCall&) = delete;
    explicit operator bool() const { return entered_; }

private:
    bool entered_;
};

// An export's body behind the wall, counted in flight; after msbdrv_release
// the body is not run and the export answers failure.
template <typename Failure, typename Body>
auto guarded(const char* entry, Failure failure, Body&& body) -> decltype(body()) {
    ExportCall call;
    if (!call) return failure_answer<decltype(body())>(failure);
    return shielded(entry, failure, std::forward<Body>(body));
}

// A callback-table entry behind the wall: the function the host's table
// holds, with the entry's own parameter list. Not counted as an export: the
// registry calls entries while msbdrv_release unregisters.
template <auto Entry, const char* Name, auto Failure>
struct GuardedEntry;

template <typename R, typename... A, R (*Entry)(A...), const char* Name, auto Failure>
struct GuardedEntry<Entry, Name, Failure> {
    static R call(A... args) {
        return shielded(Name, Failure, [&]() -> R { return Entry(std::forward<A>(args)...); });
    }
};
