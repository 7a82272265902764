// Root of the host's class tree.
#pragma once

#include <cstdio>

#include "host/host_api.h"

class HOST_API TObject {
public:
    TObject();
    virtual ~TObject();
    virtual void display_status(FILE*, void*, int&, int) {}
};
