#pragma once
// Closes every message box as soon as it is shown and keeps its title and text, so that a widget
// test can drive an action that answers with a modal box.
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

struct BoxCatcher {
    // The button every box is closed with (a question's Yes or No).
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QStringList titles;
    QStringList texts;
    QTimer timer;
    BoxCatcher()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                titles.append(box->windowTitle());
                texts.append(box->text());
                box->done(answer);
            }
        });
        timer.start(10);
    }
};
