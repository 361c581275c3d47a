#pragma once
// Control codes of a text compared with those of its reference (the original it translates): a name,
// variable, colour, icon, pause or cursor stop missing, added or moved is the classic translation error
// that breaks a game text.
//
// Layout codes do not count: a translation re-breaks its lines and may need another page, so line
// breaks (0x02) and new pages (0x01) are left out of the comparison. Every other code (0x03 to 0x1F
// with its parameter bytes) counts, parameter included: {Wait010} and {Wait020} differ.
#include "ff8text.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One control code as stored: its byte and parameter bytes (one, or two for the 3-byte cursor stops of
// the menu archive's text boxes).
struct TranslatorControlCode {
    quint8 code = 0;
    quint16 parameter = 0; // a 3-byte cursor stop: first parameter byte << 8 | second
    quint8 length = 2;     // bytes with the code: 2, or 3; fewer when the bytes end before its parameter
    bool operator==(const TranslatorControlCode&) const = default;
    quint32 key() const { return quint32(code) << 24 | quint32(length) << 16 | parameter; }
    // The bytes as stored.
    QByteArray bytes() const;
};

// The counted control codes of stored text bytes, in order (see above); the scan stops at the terminator.
// A code whose parameter bytes are cut off by the end of the bytes is kept with what is there.
QList<TranslatorControlCode> translator_control_codes(const QByteArray& bytes, int cursor_location_size = 2,
                                                      bool first_hex_literal = false);
QList<TranslatorControlCode> translator_control_codes(const FF8Text& text);

// A code as the editors write it ("{Squall}", "{Var05}", "{Red}", "{Wait010}").
QString translator_control_code_name(const GameData& game_data, const TranslatorControlCode& code);

struct TranslatorCodeComparison {
    enum class Result { EQUAL,
                        MISSING,
                        EXTRA,
                        MISSING_AND_EXTRA,
                        REORDERED };
    Result result = Result::EQUAL;
    // Names of the codes the text lacks / has in addition, each once per occurrence, in the order of
    // the reference / of the text.
    QStringList missing;
    QStringList extra;
    // Empty when equal: "{Squall} missing", "{Var01} extra", "{Squall} missing, {Var01} extra",
    // "2 × {Red} missing", "codes reordered: {Squall} {Red}, the reference {Red} {Squall}".
    QString reason;
    bool differs() const { return result != Result::EQUAL; }
};

// Compares the codes of `text` with those of `reference`. A reordering is reported only when the
// text holds the same codes as the reference, in another order; the span shown starts at the first
// and ends at the last code that differs.
TranslatorCodeComparison translator_compare_codes(const GameData& game_data, const QList<TranslatorControlCode>& text,
                                                  const QList<TranslatorControlCode>& reference);
TranslatorCodeComparison translator_compare_codes(const FF8Text& text, const FF8Text& reference);
