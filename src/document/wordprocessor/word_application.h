#pragma once

#include "document/automation/object.h"
#include "document_model.h"

#include <functional>
#include <vector>

namespace wordprocessor {

/// Called once when the last reference to the application goes: the documents it made, and
/// whether it had been made visible.
using ReleaseHandler = std::function<void(const std::vector<Document>& documents, bool visible)>;

/// A new embedded word processor application, reached by member name as Word's is.
automation::ObjectPtr CreateWordApplication(ReleaseHandler onRelease);

/// Registers the embedded word processor as "Word.application"; on release a visible
/// application hands its documents to the desktop.
void RegisterAsWordApplication();

} // namespace wordprocessor
