#pragma once
// The command line's progress observer: the percentage done on standard error.
#include "clicommand.h"
#include "progressobserver.h"

#include <cmath>

class PercentProgress : public ProgressObserver {
public:
    // Every step: one line per step with what is being worked on (a few dozen files).
    // Changes only: one line each time the whole percentage moves (thousands of steps).
    enum class Lines { EVERY_STEP,
                       CHANGES_ONLY };
    explicit PercentProgress(Lines lines = Lines::EVERY_STEP) : m_lines(lines) {}

    void set_maximum(int maximum) override
    {
        m_maximum = maximum;
        m_last_percent = -1;
    }
    void set_value(int value, const QString& label) override
    {
        const int percent = m_maximum > 0 ? static_cast<int>(std::lround(100.0 * value / m_maximum)) : 100;
        if (m_lines == Lines::CHANGES_ONLY) {
            if (percent != m_last_percent)
                cli_err(QStringLiteral("%1%\n").arg(percent));
        } else {
            cli_err(QStringLiteral("%1% %2").arg(percent).arg(label).trimmed() + QLatin1Char('\n'));
        }
        m_last_percent = percent;
    }
    bool cancelled() const override { return false; }

private:
    Lines m_lines;
    int m_maximum = 0;
    int m_last_percent = -1;
};
