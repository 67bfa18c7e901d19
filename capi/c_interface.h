// capi/brenlo.h as the library's own C++ code includes it.
//
// The header names its handle type `brenlo`; in C++ that is also the name
// of the library's namespace, and one name cannot be both in a translation
// unit. Here the type is called brenlo_handle instead. For every host it
// is the same type: a struct's tag is part of no exported symbol, and
// every function of the header has C linkage. Include this, never
// capi/brenlo.h itself, from the library's C++ code.
#ifndef BRENLO_CAPI_C_INTERFACE_H_
#define BRENLO_CAPI_C_INTERFACE_H_

#ifdef BRENLO_CAPI_BRENLO_H_
#error "capi/brenlo.h was included before capi/c_interface.h: its handle type would clash with namespace brenlo"
#endif

#define brenlo brenlo_handle
#include "capi/brenlo.h"
#undef brenlo

#endif  // BRENLO_CAPI_C_INTERFACE_H_
