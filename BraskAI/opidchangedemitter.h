#pragma once
// Carries a command row's notice that the user changed its op code, so the window can re-indent.
#include <QObject>

class OpIdChangedEmitter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void op_id_signal();
};
