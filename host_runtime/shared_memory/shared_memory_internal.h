// The host's own quick look-up of a block, for code that already holds a
// reference to it (through the TSharedObject it was handed): the address and
// length without taking another reference. Not part of the driver's interface.
#pragma once

// The block's address and, in *length, its length; null (length 0) when the
// handle names no live block.
unsigned char* smd_address(long long handle, int* length);

// Room that every block keeps for the TSharedObject that owns it.
constexpr int SMD_OBJECT_STORAGE_BYTES = 16;
// That room, for the block's owner; null when the handle names no live block.
void* smd_object_storage(long long handle);
