#pragma once
// Small pieces of AI byte code for building monster fixtures by hand.
#include "testsupport.h"

#include <QByteArray>

namespace testsupport {

// prepareAnim n
inline QByteArray anim(int n)
{
    return hex("05") + QByteArray(1, static_cast<char>(n));
}

// if RANDOM VALUE BETWEEN 0 AND 3 == 1 { body } jump: ELSE { else_body }: a zero jump, hidden when
// rendered, closes an if without else.
inline QByteArray if_else(const QByteArray& body, const QByteArray& else_body = QByteArray())
{
    auto le16 = [](int value) {
        return QByteArray(1, static_cast<char>(value & 0xFF)) + QByteArray(1, static_cast<char>((value >> 8) & 0xFF));
    };
    return hex("02 02 03 00 01 00") + le16(static_cast<int>(body.size()) + 3) + body + hex("23") +
           le16(static_cast<int>(else_body.size())) + else_body;
}

} // namespace testsupport
