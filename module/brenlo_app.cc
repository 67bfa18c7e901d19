// The library's one application object, constructed at load time.

#include "module/brenlo_app.h"

namespace brenlo {
namespace {

CBrenloApp theApp("Brenlo");
// Runs InitInstance at load time, after theApp (same translation unit, so
// construction order is the order of definition).
[[maybe_unused]] const bool initialised = theApp.InitInstance();

}  // namespace

}  // namespace brenlo
