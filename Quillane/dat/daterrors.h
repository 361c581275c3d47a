#pragma once
// Errors of the monster battle file; the AI code language's own errors come with it.
#include "aicodeerrors.h"
#include "quillaneerrors.h"

// A monster file that cannot be split or decoded (an offset or index outside its data).
class GarbageFileError : public IndexError {
public:
    using IndexError::IndexError;
    QString kind() const override { return QStringLiteral("GarbageFileError"); }
};
