// Visibility of the host's interface. The host's classes and functions live in
// libmsbhost.so; the driver is built with hidden visibility and must still see
// (and, for the inline defaults, share) the host's types across the boundary.
#pragma once

#define HOST_API __attribute__((visibility("default")))
