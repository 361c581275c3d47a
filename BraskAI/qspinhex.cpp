#include "qspinhex.h"

#include <QRegularExpression>

QSpinHex::QSpinHex(QWidget* parent)
    : NoWheelSpinBox(parent), m_validator(QRegularExpression(QStringLiteral("^0x[0-9A-Fa-f]{2,}$")))
{
    setRange(0, 255);
}

QString QSpinHex::textFromValue(int value) const
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

int QSpinHex::valueFromText(const QString& text) const
{
    if (!text.startsWith(QStringLiteral("0x")))
        return 0;
    bool ok = false;
    const int value = text.mid(2).toInt(&ok, 16);
    return ok ? value : 0;
}

QValidator::State QSpinHex::validate(QString& text, int& pos) const
{
    // The validator only answers; text and cursor stay as typed.
    QString copy = text;
    int copy_pos = pos;
    return m_validator.validate(copy, copy_pos);
}
