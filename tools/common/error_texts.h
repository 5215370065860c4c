#pragma once

#include <string>
#include <system_error>

/// The system's reason for a failure, in Spanish, as a teacher reads it after a colon
/// ("Permiso denegado"). The usual reasons of file work have their own text, so that the
/// message is Spanish even where the system's Spanish messages are not installed; any other
/// reason gives the system's own message.
std::string SpanishReason(const std::error_code& cause);
