// CBrenloApp: the library's application object.
//
// Exactly one instance exists, constructed when the library is loaded (a
// static object of brenlo_app.cc) with the product's display name. It has no
// windows, menus, resources, commands or settings; it only reports that the
// library initialised. Without an application framework to derive from, it
// derives from nothing.
#ifndef BRENLO_MODULE_BRENLO_APP_H_
#define BRENLO_MODULE_BRENLO_APP_H_

namespace brenlo {

class CBrenloApp {
 public:
  explicit CBrenloApp(const char* displayName) : displayName_(displayName) {}
  // Initialisation of the library instance; always succeeds.
  bool InitInstance() { return true; }
  const char* DisplayName() const { return displayName_; }

 private:
  const char* displayName_;
};

}  // namespace brenlo

#endif  // BRENLO_MODULE_BRENLO_APP_H_
