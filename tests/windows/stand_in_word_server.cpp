// The stand-in as a local server: stand_in_word_server.exe /RegServer, /UnregServer; started by
// COM with -Embedding (or /Automation -Embedding), it serves one class until its last object
// is released.
#include "stand_in_word.h"

#include <cwchar>
#include <string>

namespace {

DWORD g_mainThread = 0;

void quit() {
    PostThreadMessageW(g_mainThread, WM_QUIT, 0, 0);
}

bool hasArgument(const wchar_t* commandLine, const wchar_t* argument) {
    const std::wstring line(commandLine);
    for (const wchar_t* prefix : {L"/", L"-"})
        if (line.find(prefix + std::wstring(argument)) != std::wstring::npos)
            return true;
    return false;
}

} // namespace

int WINAPI WinMain(HINSTANCE module, HINSTANCE, LPSTR, int) {
    standin::SetModule(module);
    const wchar_t* commandLine = GetCommandLineW();
    if (hasArgument(commandLine, L"RegServer"))
        return SUCCEEDED(standin::RegisterServer(standin::ServerKind::LocalServer)) ? 0 : 1;
    if (hasArgument(commandLine, L"UnregServer"))
        return SUCCEEDED(standin::UnregisterServer(standin::ServerKind::LocalServer)) ? 0 : 1;
    if (!hasArgument(commandLine, L"Embedding"))
        return 2;

    g_mainThread = GetCurrentThreadId();
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, before any quit
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 3;
    IClassFactory* factory = standin::NewClassFactory();
    DWORD cookie = 0;
    const HRESULT registered =
        CoRegisterClassObject(standin::ClassOf(standin::ServerKind::LocalServer), factory,
                              CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie);
    factory->Release(); // COM holds its own reference while registered
    if (FAILED(registered)) {
        CoUninitialize();
        return 4;
    }
    // Ends when the application and everything read from it are gone.
    standin::SetLastObjectReleased(&quit);
    // A client that never comes, or one that went without releasing, does not keep it for ever:
    // every 30 s without a live object it ends.
    SetTimer(nullptr, 0, 30000, nullptr);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && standin::LiveObjects() == 0)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoRevokeClassObject(cookie);
    CoUninitialize();
    return 0;
}
