#pragma once

// A stand-in for Word's automation server, for the Windows tests only: it answers every
// property read with a new object and records every member reached in a file beside its own
// module ("<module>.log"), one line each, as RecordingAutomationObject writes them. Like Word,
// "selection", "ActiveDocument" and "ActiveWindow" fail until "Documents.Add" has made a
// document. The member paths listed in "<module>.fail", one a line, fail. It registers as
// "Word.Application" in HKEY_CLASSES_ROOT, which Wine reads (it does not read a user's own
// classes): the tests run it in their private Wine prefix only, never on a real system.

#include <windows.h>

#include <string>

namespace standin {

enum class ServerKind { InProcess, LocalServer };

/// Registers the class and "Word.Application" for this module, of the given kind.
HRESULT RegisterServer(ServerKind kind);
/// Removes this module's class and "Word.Application" when it names this class.
HRESULT UnregisterServer(ServerKind kind);

/// A new class factory of the stand-in application (one reference held for the caller).
IClassFactory* NewClassFactory();

/// The application and the objects read from it that are still alive.
LONG LiveObjects();
/// No object alive and no lock of a client on the server.
bool CanUnload();
/// Called when the last object goes (for the local server, which ends then).
void SetLastObjectReleased(void (*handler)());

/// This module, set by DllMain or WinMain.
void SetModule(HMODULE module);

} // namespace standin

namespace standin {
/// The class identifier of each kind.
const CLSID& ClassOf(ServerKind kind);
} // namespace standin
