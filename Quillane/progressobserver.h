#pragma once
// What a long batch run reports to, without knowing where it is shown: the window implements it
// with a progress dialog, the command line with a percentage on standard error.
#include <QString>

class ProgressObserver {
public:
    virtual ~ProgressObserver() = default;
    // Number of steps of the run.
    virtual void set_maximum(int maximum) = 0;
    // Step `value` (from 0) starts; `label` names what it works on (a file, a sheet).
    // The run calls set_value(maximum, ...) once it has finished.
    virtual void set_value(int value, const QString& label) = 0;
    // Asked between steps: true stops the run there.
    virtual bool cancelled() const = 0;
};
