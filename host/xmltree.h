// The host's XML configuration and command trees, addressed by a key path:
// the keys after the buffer arguments name one element per level below the
// document's root element, ending with a NULL, e.g.
//     xmltree_get_int(tree, 80, "src_property_list", "port", NULL)
// A tree handle is a void**; a null handle reads as empty.
#pragma once

#include "host/host_api.h"

// The integer at the path, or def when the path is missing, the tree is null,
// or the text is not a decimal integer within the int range.
HOST_API int xmltree_get_int(void** tree, int def, ...);
// Copies the text at the path (or def) into buffer: at most size - 1 bytes and a NUL.
HOST_API void xmltree_get_str(void** tree, const char* def, char* buffer, int size, ...);
// Store a value at the path, creating missing elements. 0 on success.
HOST_API int xmltree_set_int(void** tree, int value, ...);
HOST_API int xmltree_set_str(void** tree, char* text, ...);

// Host-side tree handling (not used by the driver).
HOST_API void** xmltree_new();                    // empty tree with root <config>
HOST_API void** xmltree_parse(const char* text);  // null on malformed XML
HOST_API void** xmltree_load(const char* path);   // null when unreadable or malformed
// Writes the tree as XML text into buffer (bounded); answers the full length needed.
HOST_API int xmltree_dump(void** tree, char* buffer, int size);
HOST_API void xmltree_free(void** tree);
