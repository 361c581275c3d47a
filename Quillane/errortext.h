#pragma once
// The text a user action shows for a caught failure.
#include "quillaneerrors.h"

#include <QString>
#include <exception>

// "<kind>: <message>" for the library's errors, the message alone for any other exception.
inline QString error_text(const std::exception& error)
{
    return failure_text(error);
}
