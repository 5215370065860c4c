#include "stand_in_word.h"

#include "support/recording_document_operations.h"

#include <oleauto.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace standin {

namespace {

// {8C1B5E52-3F4A-4C7E-9D2B-6A1F0E7C3B91}: the in-process class.
constexpr CLSID InProcessClass = {
    0x8c1b5e52, 0x3f4a, 0x4c7e, {0x9d, 0x2b, 0x6a, 0x1f, 0x0e, 0x7c, 0x3b, 0x91}};
// {8C1B5E52-3F4A-4C7E-9D2B-6A1F0E7C3B92}: the local server's class.
constexpr CLSID LocalServerClass = {
    0x8c1b5e52, 0x3f4a, 0x4c7e, {0x9d, 0x2b, 0x6a, 0x1f, 0x0e, 0x7c, 0x3b, 0x92}};
constexpr const wchar_t* ProgId = L"Word.Application";

HMODULE g_module = nullptr;
std::atomic<LONG> g_live{0};
std::atomic<LONG> g_locks{0};
void (*g_lastReleased)() = nullptr;

std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(g_module, path.data(), DWORD(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string utf8(const wchar_t* text, std::size_t length) {
    if (length == 0)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), out.data(), n, nullptr, nullptr);
    return out;
}

std::string classText(const CLSID& id) {
    wchar_t text[64];
    StringFromGUID2(id, text, 64);
    return utf8(text, wcslen(text));
}

// What one application and the objects read from it share.
struct Session {
    std::mutex lock;
    std::wstring logPath;
    std::set<std::string> failing;
    int documents = 0;

    void record(const std::string& line) {
        std::lock_guard<std::mutex> guard(lock);
        std::ofstream out(logPath.c_str(), std::ios::binary | std::ios::app);
        out << line << '\n';
    }
};

std::string describe(const VARIANT& value) {
    switch (value.vt) {
    case VT_I2:
        return "int16 " + std::to_string(value.iVal);
    case VT_BOOL:
        // Automation's true is -1 exactly; anything else is written as the number it is.
        if (value.boolVal == VARIANT_TRUE)
            return "bool true";
        if (value.boolVal == VARIANT_FALSE)
            return "bool false";
        return "bool " + std::to_string(value.boolVal);
    case VT_BSTR:
        return "string " + RecordingDocumentOperations::quoted(
                               utf8(value.bstrVal, SysStringLen(value.bstrVal)));
    case VT_DISPATCH:
        return "object";
    default:
        return "vt " + std::to_string(value.vt);
    }
}

// Every member name ever asked for gets one DISPID, the same in every object, so that Invoke
// can record the name exactly as the caller spelled it.
class MemberNames {
public:
    DISPID idOf(const std::wstring& name) {
        std::lock_guard<std::mutex> guard(m_lock);
        for (std::size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return DISPID(i + 1);
        m_names.push_back(name);
        return DISPID(m_names.size());
    }
    bool nameOf(DISPID id, std::wstring& name) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (id < 1 || std::size_t(id) > m_names.size())
            return false;
        name = m_names[std::size_t(id - 1)];
        return true;
    }

private:
    std::mutex m_lock;
    std::vector<std::wstring> m_names;
};

MemberNames g_names;

class StandInObject final : public IDispatch {
public:
    StandInObject(std::shared_ptr<Session> session, std::string path)
        : m_session(std::move(session)), m_path(std::move(path)) {
        ++g_live;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++m_references); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = --m_references;
        if (left == 0) {
            delete this;
            if (--g_live == 0 && g_lastReleased)
                g_lastReleased();
        }
        return ULONG(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        for (UINT i = 0; i < count; ++i)
            ids[i] = g_names.idOf(names[i]);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        std::wstring wideName;
        if (!g_names.nameOf(id, wideName) || parameters == nullptr)
            return DISP_E_MEMBERNOTFOUND;
        const std::string name = utf8(wideName.data(), wideName.size());
        const std::string path = m_path.empty() ? name : m_path + "." + name;
        const bool fails = m_session->failing.contains(path) || !reachable(path);

        std::string line;
        if (flags == DISPATCH_PROPERTYPUT) {
            // One value, named as the property's new value.
            if (parameters->cArgs != 1 || parameters->cNamedArgs != 1 ||
                parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
                m_session->record("put " + path + " malformed");
                return DISP_E_PARAMNOTFOUND;
            }
            line = "put " + path + " = " + describe(parameters->rgvarg[0]);
        } else if (flags == DISPATCH_PROPERTYGET) {
            if (parameters->cArgs != 0) {
                m_session->record("get " + path + " with arguments");
                return DISP_E_BADPARAMCOUNT;
            }
            line = "get " + path;
        } else if (flags == DISPATCH_METHOD) {
            if (parameters->cNamedArgs != 0) {
                m_session->record("call " + path + " with named arguments");
                return DISP_E_NONAMEDARGS;
            }
            line = "call " + path + "(";
            // The arguments come last first.
            for (UINT i = parameters->cArgs; i > 0; --i)
                line += (i == parameters->cArgs ? "" : ", ") + describe(parameters->rgvarg[i - 1]);
            line += ")";
        } else {
            m_session->record("invoke " + path + " flags " + std::to_string(flags));
            return DISP_E_MEMBERNOTFOUND;
        }
        m_session->record(line + (fails ? " failed" : ""));
        if (fails)
            return DISP_E_EXCEPTION;

        if (path == "Documents.Add")
            ++m_session->documents;
        // A property read and "Documents.Add" give an object, as Word's do; other calls nothing.
        if (result != nullptr) {
            VariantInit(result);
            if (flags == DISPATCH_PROPERTYGET || path == "Documents.Add") {
                result->vt = VT_DISPATCH;
                result->pdispVal = new StandInObject(m_session, path);
            }
        }
        return S_OK;
    }

private:
    // Without a document Word has neither a selection nor an active document or window.
    bool reachable(const std::string& path) const {
        if (m_session->documents > 0)
            return true;
        return path != "selection" && path != "ActiveDocument" && path != "ActiveWindow";
    }

    std::atomic<LONG> m_references{1};
    std::shared_ptr<Session> m_session;
    std::string m_path;
};

std::set<std::string> failingMembers(const std::wstring& file) {
    std::set<std::string> members;
    std::ifstream in(file.c_str(), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            members.insert(line);
    }
    return members;
}

// Not counted among the live objects: the local server's factory lives as long as the server.
class ClassFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++m_references); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = --m_references;
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto session = std::make_shared<Session>();
        const std::wstring module = modulePath();
        session->logPath = module + L".log";
        session->failing = failingMembers(module + L".fail");
        StandInObject* application = new StandInObject(session, "");
        const HRESULT result = application->QueryInterface(iid, out);
        application->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        g_locks += lock ? 1 : -1;
        return S_OK;
    }

private:
    std::atomic<LONG> m_references{1};
};

LONG setValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY opened = nullptr;
    LONG status =
        RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    status = RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
    return status;
}

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end()); // class identifiers are ASCII
}

} // namespace

HRESULT RegisterServer(ServerKind kind) {
    const CLSID& id = kind == ServerKind::InProcess ? InProcessClass : LocalServerClass;
    const std::wstring classKey = L"CLSID\\" + wide(classText(id));
    const std::wstring module = modulePath();
    LONG status =
        setValue(HKEY_CLASSES_ROOT, classKey, nullptr, L"Quorvane stand-in word processor");
    if (status == ERROR_SUCCESS)
        status = setValue(HKEY_CLASSES_ROOT, classKey + L"\\ProgID", nullptr, ProgId);
    if (status == ERROR_SUCCESS && kind == ServerKind::InProcess) {
        status = setValue(HKEY_CLASSES_ROOT, classKey + L"\\InprocServer32", nullptr, module);
        if (status == ERROR_SUCCESS)
            status = setValue(HKEY_CLASSES_ROOT, classKey + L"\\InprocServer32", L"ThreadingModel",
                              L"Apartment");
    } else if (status == ERROR_SUCCESS) {
        status = setValue(HKEY_CLASSES_ROOT, classKey + L"\\LocalServer32", nullptr,
                          L"\"" + module + L"\"");
    }
    const std::wstring progKey = std::wstring(ProgId);
    if (status == ERROR_SUCCESS)
        status = setValue(HKEY_CLASSES_ROOT, progKey, nullptr, L"Quorvane stand-in word processor");
    if (status == ERROR_SUCCESS)
        status = setValue(HKEY_CLASSES_ROOT, progKey + L"\\CLSID", nullptr, wide(classText(id)));
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

HRESULT UnregisterServer(ServerKind kind) {
    const CLSID& id = kind == ServerKind::InProcess ? InProcessClass : LocalServerClass;
    const std::wstring text = wide(classText(id));
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + text).c_str());
    // The identifier goes only when it still names this class.
    const std::wstring progKey = std::wstring(ProgId);
    wchar_t named[64] = {};
    LONG size = sizeof named;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, (progKey + L"\\CLSID").c_str(), named, &size) ==
            ERROR_SUCCESS &&
        text == named)
        RegDeleteTreeW(HKEY_CLASSES_ROOT, progKey.c_str());
    return S_OK;
}

IClassFactory* NewClassFactory() {
    return new ClassFactory();
}

LONG LiveObjects() {
    return g_live;
}

bool CanUnload() {
    return g_live == 0 && g_locks == 0;
}

void SetLastObjectReleased(void (*handler)()) {
    g_lastReleased = handler;
}

void SetModule(HMODULE module) {
    g_module = module;
}

const CLSID& ClassOf(ServerKind kind) {
    return kind == ServerKind::InProcess ? InProcessClass : LocalServerClass;
}

} // namespace standin
