#pragma once

#include "object.h"

#include <string_view>

namespace automation {

/// Windows only: a new object of the class that the system's automation support has registered
/// under the programmatic identifier, reached through its IDispatch interface. nullptr when the
/// identifier is unknown, the class cannot be created or offers no IDispatch. The thread's COM
/// apartment is entered for as long as any object made here (or read from one) lives.
ObjectPtr CreateComObject(std::string_view programmaticIdentifier);

} // namespace automation
