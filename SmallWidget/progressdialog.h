#pragma once
// The editors' progress dialog as the observer of a long run: the run's title with the step's label
// under it. Window-modal, so the editor cannot be used meanwhile; the window is repainted between
// steps.
#include "progressobserver.h"

#include <QProgressDialog>
#include <QString>

class ProgressDialog : public ProgressObserver {
public:
    struct Style {
        // Empty: no Cancel button (a run that must not stop midway).
        QString cancel_text = QStringLiteral("Cancel");
        // A busy bar until the run names its number of steps (runs of unknown length, shown at
        // once); otherwise the bar counts steps from the start and shows when the first one starts.
        bool busy = false;
        int minimum_width = 0;
    };

    ProgressDialog(QWidget* parent, const QString& window_title, const QString& title, const Style& style);

    void set_maximum(int maximum) override;
    void set_value(int value, const QString& label) override;
    bool cancelled() const override { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
    QString m_title;
    bool m_busy;
};
