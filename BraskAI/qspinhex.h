#pragma once
// A byte spin box shown and typed in hexadecimal: "0x" and at least two upper-case digits.
#include "nowheelspinbox.h"

#include <QRegularExpressionValidator>

class QSpinHex : public NoWheelSpinBox {
    Q_OBJECT
public:
    explicit QSpinHex(QWidget* parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Drops the arrows when they leave too little room for the widest value (a row's 50-pixel box).
    void fit_text();

    QRegularExpressionValidator m_validator;
};
