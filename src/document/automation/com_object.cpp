// The system's automation support: late binding through IDispatch. Built on Windows only.
#ifdef _WIN32

#include "com_object.h"

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace automation {

namespace {

/// The thread's COM apartment, entered once and left when the last object made in it is gone.
/// When the thread already runs COM in the other threading model, that apartment is used as it
/// is and left alone.
class Apartment {
public:
    static std::shared_ptr<Apartment> enter() {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (result == RPC_E_CHANGED_MODE)
            return std::make_shared<Apartment>(false);
        if (FAILED(result))
            return nullptr;
        // S_OK and S_FALSE both count one entry that must be balanced.
        return std::make_shared<Apartment>(true);
    }

    explicit Apartment(bool mustLeave) : m_mustLeave(mustLeave) {}
    ~Apartment() {
        if (m_mustLeave)
            CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

private:
    bool m_mustLeave;
};

/// UTF-8 to UTF-16. Invalid sequences become U+FFFD.
std::wstring wideFromUtf8(std::string_view text) {
    if (text.empty())
        return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

/// The interface behind an object of this backend; nullptr for an object of another kind.
IDispatch* dispatchBehind(const ObjectPtr& object);

/// A VARIANT that is cleared (and its BSTR or interface released) when it goes.
class Variant {
public:
    Variant() { VariantInit(&m_variant); }
    ~Variant() { VariantClear(&m_variant); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT* get() { return &m_variant; }

    /// Fills the variant from a value: VT_I2, VT_BOOL (-1 / 0), VT_BSTR or VT_DISPATCH (with a
    /// reference of its own). False when a text cannot be allocated or an object is not one of
    /// this backend.
    bool assign(const Value& value) {
        VariantClear(&m_variant);
        if (const auto* object = std::get_if<ObjectPtr>(&value)) {
            IDispatch* dispatch = dispatchBehind(*object);
            if (dispatch == nullptr)
                return false;
            dispatch->AddRef();
            m_variant.vt = VT_DISPATCH;
            m_variant.pdispVal = dispatch;
            return true;
        }
        if (const auto* number = std::get_if<std::int16_t>(&value)) {
            m_variant.vt = VT_I2;
            m_variant.iVal = *number;
            return true;
        }
        if (const auto* flag = std::get_if<bool>(&value)) {
            m_variant.vt = VT_BOOL;
            m_variant.boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
            return true;
        }
        const std::wstring wide = wideFromUtf8(std::get<std::string>(value));
        BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        if (text == nullptr)
            return false;
        m_variant.vt = VT_BSTR;
        m_variant.bstrVal = text;
        return true;
    }

private:
    VARIANT m_variant;
};

class ComObject final : public Object {
public:
    ComObject(IDispatch* dispatch, std::shared_ptr<Apartment> apartment)
        : m_apartment(std::move(apartment)), m_dispatch(dispatch) {}
    // The interface goes before the apartment is left.
    ~ComObject() override { m_dispatch->Release(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    ObjectPtr getProperty(std::string_view name) override {
        DISPID id;
        if (!memberId(name, id))
            return nullptr;
        DISPPARAMS parameters{nullptr, nullptr, 0, 0};
        Variant result;
        if (FAILED(m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                      &parameters, result.get(), nullptr, nullptr)))
            return nullptr;
        IDispatch* dispatch = dispatchOf(*result.get());
        if (dispatch == nullptr)
            return nullptr;
        return std::make_shared<ComObject>(dispatch, m_apartment);
    }

    bool putProperty(std::string_view name, const Value& value) override {
        DISPID id;
        if (!memberId(name, id))
            return false;
        Variant argument;
        if (!argument.assign(value))
            return false;
        DISPID namedArgument = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{argument.get(), &namedArgument, 1, 1};
        return SUCCEEDED(m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT,
                                            &parameters, nullptr, nullptr, nullptr));
    }

    bool callMethod(std::string_view name, std::span<const Value> arguments) override {
        Variant result;
        return invokeMethod(name, arguments, result);
    }

    ObjectPtr callMethodForObject(std::string_view name,
                                  std::span<const Value> arguments) override {
        Variant result;
        if (!invokeMethod(name, arguments, result))
            return nullptr;
        IDispatch* dispatch = dispatchOf(*result.get());
        if (dispatch == nullptr)
            return nullptr;
        return std::make_shared<ComObject>(dispatch, m_apartment);
    }

    IDispatch* dispatch() const { return m_dispatch; }

private:
    bool invokeMethod(std::string_view name, std::span<const Value> arguments, Variant& result) {
        DISPID id;
        if (!memberId(name, id))
            return false;
        // IDispatch takes the arguments last first.
        std::vector<VARIANT> reversed(arguments.size());
        for (VARIANT& slot : reversed)
            VariantInit(&slot);
        bool filled = true;
        for (std::size_t i = 0; i < arguments.size() && filled; ++i) {
            Variant argument;
            filled = argument.assign(arguments[i]);
            // Hand the filled variant over to the array slot, which is cleared below.
            reversed[arguments.size() - 1 - i] = *argument.get();
            VariantInit(argument.get());
        }
        bool called = false;
        if (filled) {
            DISPPARAMS parameters{reversed.empty() ? nullptr : reversed.data(), nullptr,
                                  static_cast<UINT>(reversed.size()), 0};
            called =
                SUCCEEDED(m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                             &parameters, result.get(), nullptr, nullptr));
        }
        for (VARIANT& slot : reversed)
            VariantClear(&slot);
        return called;
    }

    bool memberId(std::string_view name, DISPID& id) {
        std::wstring wide = wideFromUtf8(name);
        LPOLESTR names[] = {wide.data()};
        return SUCCEEDED(m_dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
    }

    /// The IDispatch held by a property's result, with a reference of its own; nullptr when
    /// the result is not an object.
    static IDispatch* dispatchOf(VARIANT& result) {
        IDispatch* dispatch = nullptr;
        if (result.vt == VT_DISPATCH && result.pdispVal != nullptr) {
            dispatch = result.pdispVal;
            dispatch->AddRef();
        } else if (result.vt == VT_UNKNOWN && result.punkVal != nullptr) {
            void* queried = nullptr;
            if (SUCCEEDED(result.punkVal->QueryInterface(IID_IDispatch, &queried)))
                dispatch = static_cast<IDispatch*>(queried);
        }
        return dispatch;
    }

    std::shared_ptr<Apartment> m_apartment;
    IDispatch* m_dispatch;
};

IDispatch* dispatchBehind(const ObjectPtr& object) {
    const auto* com = dynamic_cast<const ComObject*>(object.get());
    return com != nullptr ? com->dispatch() : nullptr;
}

} // namespace

ObjectPtr CreateComObject(std::string_view programmaticIdentifier) {
    std::shared_ptr<Apartment> apartment = Apartment::enter();
    if (!apartment)
        return nullptr;
    const std::wstring wide = wideFromUtf8(programmaticIdentifier);
    CLSID classId;
    if (FAILED(CLSIDFromProgID(wide.c_str(), &classId)))
        return nullptr;
    void* created = nullptr;
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_SERVER, IID_IDispatch, &created)) ||
        created == nullptr)
        return nullptr;
    return std::make_shared<ComObject>(static_cast<IDispatch*>(created), std::move(apartment));
}

} // namespace automation

#endif // _WIN32
