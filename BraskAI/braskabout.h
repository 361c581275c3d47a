#pragma once
// The about box of the AI editor, which the sequence editor shows too.
#include <QIcon>

class QWidget;

class BraskAbout {
public:
    // "BraskAI - Info", through BraskMessage (so tests can take it).
    static void show(QWidget* parent, const QIcon& window_icon = QIcon());
};
