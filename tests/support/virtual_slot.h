// Calling a virtual slot by its index, as the host does: a member-function
// pointer made from the address in the object's table.
#pragma once

#include <cstring>

namespace testsupport {

// A member-function pointer to a plain address, in the Itanium C++ ABI's
// representation: the function's address and a zero adjustment of `this`.
template <typename M>
M member_at(void* address) {
    struct Raw {
        void* function;
        long adjustment;
    } raw{address, 0};
    static_assert(sizeof(M) == sizeof(Raw), "Itanium member-function pointer");
    M m;
    std::memcpy(&m, &raw, sizeof m);
    return m;
}

// The address in slot `slot` of object's virtual table.
template <class T>
void* virtual_slot(T* object, int slot) {
    return (*reinterpret_cast<void***>(object))[slot];
}

}  // namespace testsupport

// One entry {slot, name, call} of a slot table: call invokes slot `slot` of a
// Recorder object with the slot's own result and parameter types.
#define VIRTUAL_SLOT_ENTRY(Recorder, slot, R, name, types, args)                             \
    {slot, #name, [](Recorder* object) {                                                     \
         using M = R(Recorder::*) types;                                                     \
         (object->*testsupport::member_at<M>(testsupport::virtual_slot(object, slot))) args; \
     }},
