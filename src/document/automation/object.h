#pragma once

#include "value.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace automation {

class Object;
using ObjectPtr = std::shared_ptr<Object>;

/// A late-bound object: every member is reached by its name at the moment of use.
/// Each operation can fail; a failure is a value, never an exception. Dropping the last
/// reference releases the object.
class Object {
public:
    virtual ~Object() = default;

    /// Reads a property that takes no arguments and holds an object; nullptr on failure.
    virtual ObjectPtr getProperty(std::string_view name) = 0;
    /// Sets a property to a value; false when the member is unknown or refuses the value.
    virtual bool putProperty(std::string_view name, const Value& value) = 0;
    /// Calls a method; its result is dropped. False when the call fails.
    virtual bool callMethod(std::string_view name, std::span<const Value> arguments) = 0;
    /// Calls a method whose result is an object, and gives that object; nullptr when the call
    /// fails or gives no object. An object that has no such method keeps this default.
    virtual ObjectPtr callMethodForObject(std::string_view name, std::span<const Value> arguments) {
        (void)name;
        (void)arguments;
        return nullptr;
    }
};

/// Creates a new object of the class registered under a programmatic identifier
/// ("Word.application"), matched without regard to ASCII case. On Windows the system's
/// automation support is asked first; then the program's own table of in-process classes.
/// nullptr when no class answers or the class's factory gives none.
ObjectPtr CreateObject(std::string_view programmaticIdentifier);

/// Creates a new object of a class of the program's own table alone, never asking the system.
/// nullptr when the table has no such class or its factory gives none.
ObjectPtr CreateInProcessObject(std::string_view programmaticIdentifier);

/// Adds a class to the program's own table of in-process classes; a later registration under
/// the same identifier (in any ASCII case) replaces the earlier one, and an empty factory
/// removes it. The table is meant for the user-interface thread only.
void RegisterInProcessClass(std::string programmaticIdentifier, std::function<ObjectPtr()> factory);

} // namespace automation
