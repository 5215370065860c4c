// The stand-in as an in-process server: stand_in_word.dll.
#include "stand_in_word.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        standin::SetModule(module);
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID id, REFIID iid, void** out) {
    if (id != standin::ClassOf(standin::ServerKind::InProcess))
        return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory* factory = standin::NewClassFactory();
    const HRESULT result = factory->QueryInterface(iid, out);
    factory->Release();
    return result;
}

STDAPI DllCanUnloadNow() {
    return standin::CanUnload() ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    return standin::RegisterServer(standin::ServerKind::InProcess);
}

STDAPI DllUnregisterServer() {
    return standin::UnregisterServer(standin::ServerKind::InProcess);
}

/// For the tests, which load the same module: the stand-in's objects still alive.
extern "C" LONG StandInLiveObjects() {
    return standin::LiveObjects();
}
