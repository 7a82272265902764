/*
 * Defines the defaulted constructor and destructor of TObject in this one translation unit.
 */
#include "host/object.h"

TObject::TObject() = default;
TObject::~TObject() = default;
