/*
 * Shows a byte from 0 to 255 as "0x" followed by at least two upper-case hex digits, reads that
 * text back, and accepts typing only in that form. On each resize it measures the widest value
 * text and drops the arrow buttons when the edit field is too narrow for it.
 */
#include "qspinhex.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>

QSpinHex::QSpinHex(QWidget* parent)
    : NoWheelSpinBox(parent), m_validator(QRegularExpression(QStringLiteral("^0x[0-9A-Fa-f]{2,}$")))
{
    setRange(0, 255);
}

QString QSpinHex::textFromValue(int value) const
{
    // Example: 10 becomes "A", is padded to "0A", and is shown as "0x0A"; 255 gives "0xFF".
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

int QSpinHex::valueFromText(const QString& text) const
{
    // Text without the prefix, or with digits that fail to parse, reads as 0.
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

void QSpinHex::resizeEvent(QResizeEvent* event)
{
    NoWheelSpinBox::resizeEvent(event);
    fit_text();
}

void QSpinHex::fit_text()
{
    const QFontMetrics metrics(font());
    int widest = 0;
    // Each value of the current range is measured, because with a proportional font the digits
    // differ in width.
    for (int value = minimum(); value <= maximum(); ++value)
        widest = qMax(widest, metrics.horizontalAdvance(textFromValue(value)));
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // The field is measured as if the arrows were shown, so the result does not depend on whether
    // the last resize dropped them.
    option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    option.subControls = QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const QRect field = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
    // The line edit keeps a small margin on each side of its text.
    constexpr int TEXT_MARGINS = 2 * 2;
    const bool arrows_fit = field.width() - TEXT_MARGINS >= widest;
    setButtonSymbols(arrows_fit ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
}
