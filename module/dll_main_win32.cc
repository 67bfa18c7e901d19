// The entry point of Brenlo.dll.
//
// The C runtime has constructed the library's static objects, the
// application object of brenlo_app.cc among them, before it calls this
// function for DLL_PROCESS_ATTACH, and destroys them after the call for
// DLL_PROCESS_DETACH. Nothing else needs doing on load, unload or thread
// start, so every notification succeeds.

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
