/*
 * Extracts the counted control codes from stored text bytes and names them through the game data.
 * It compares a translation's codes with its reference's by counting each code key, and reports
 * missing and extra occurrences or, when the counts match, the span that was reordered.
 */
#include "translatorcodes.h"

#include <QHash>
#include <algorithm>

QByteArray TranslatorControlCode::bytes() const
{
    // The parameter's high byte comes first: a 3-byte 0B with parameter 0x0102 gives 0B 01 02, and
    // length 1 writes the code byte alone.
    QByteArray out(1, char(code));
    if (length == 3)
        out.append(char(parameter >> 8));
    if (length >= 2)
        out.append(char(parameter & 0xFF));
    return out;
}

QList<TranslatorControlCode> translator_control_codes(const QByteArray& bytes, int cursor_location_size,
                                                      bool first_hex_literal)
{
    QList<TranslatorControlCode> codes;
    const auto* data = reinterpret_cast<const quint8*>(bytes.constData());
    const qsizetype n = bytes.size();
    // The skipped first byte may be 00 without ending the scan.
    qsizetype i = first_hex_literal && n > 0 ? 1 : 0; // a SeeD test text's answer byte
    while (i < n) {
        const quint8 v = data[i];
        if (v == 0x00)
            break;
        // Characters (0x20 and up) and the two layout codes are passed over.
        if (v >= 0x20 || v == 0x01 || v == 0x02) {
            ++i;
            continue;
        }
        TranslatorControlCode code;
        code.code = v;
        // Only 0x0B takes three bytes, and only in a text whose cursor location size is 3.
        // Example: 41 03 05 42 00 gives one code 03 with parameter 05 and length 2.
        const qsizetype wanted = (v == 0x0B && cursor_location_size == 3) ? 3 : 2;
        code.length = quint8(std::min(wanted, n - i)); // parameter bytes cut off at the end are not there
        if (code.length == 3)
            code.parameter = quint16(data[i + 1] << 8 | data[i + 2]);
        else if (code.length == 2)
            code.parameter = data[i + 1];
        codes.append(code);
        i += code.length;
    }
    return codes;
}

QList<TranslatorControlCode> translator_control_codes(const FF8Text& text)
{
    return translator_control_codes(text.get_data_hex(), text.get_cursor_location_size(), text.is_first_hex_literal());
}

QString translator_control_code_name(const GameData& game_data, const TranslatorControlCode& code)
{
    return game_data.translate_hex_to_str(code.bytes(), false, false, code.length == 3 ? 3 : 2);
}

namespace {

// "{Squall}", or "2 × {Red}" for a code listed twice in a row of names grouped by first appearance.
QString grouped(const QStringList& names)
{
    // Repeats are counted wherever they occur, in order of first appearance: {Red} {Squall} {Red}
    // gives "2 × {Red}, {Squall}".
    QStringList order;
    QHash<QString, int> counts;
    for (const QString& name : names)
        if (counts[name]++ == 0)
            order.append(name);
    QStringList parts;
    for (const QString& name : order)
        parts.append(counts[name] == 1 ? name : QStringLiteral("%1 \u00d7 %2").arg(counts[name]).arg(name));
    return parts.join(QStringLiteral(", "));
}

} // namespace

TranslatorCodeComparison translator_compare_codes(const GameData& game_data, const QList<TranslatorControlCode>& text,
                                                  const QList<TranslatorControlCode>& reference)
{
    TranslatorCodeComparison comparison;
    // Two empty lists are equal too and give an empty reason.
    if (text == reference)
        return comparison;
    // What the reference has that the text lacks, and the other way round, occurrence by occurrence.
    QHash<quint32, int> balance;
    // Each reference occurrence adds 1 and each text occurrence subtracts 1, so a positive count
    // means that many missing and a negative one that many extra. The key holds the length and the
    // parameter, so a cut-off code never matches a complete one.
    for (const TranslatorControlCode& code : reference)
        ++balance[code.key()];
    for (const TranslatorControlCode& code : text)
        --balance[code.key()];
    QHash<quint32, int> left = balance;
    // Reference {Squall} {Red} {Red} against text {Red} leaves {Squall} at +1 and {Red} at +1, so
    // {Squall} and the first {Red} are named missing.
    for (const TranslatorControlCode& code : reference)
        if (left[code.key()] > 0) {
            --left[code.key()];
            comparison.missing.append(translator_control_code_name(game_data, code));
        }
    left = balance;
    for (const TranslatorControlCode& code : text)
        if (left[code.key()] < 0) {
            ++left[code.key()];
            comparison.extra.append(translator_control_code_name(game_data, code));
        }

    auto names = [&](const QList<TranslatorControlCode>& codes, qsizetype from, qsizetype to) {
        QStringList out;
        for (qsizetype k = from; k < to; ++k)
            out.append(translator_control_code_name(game_data, codes[k]));
        return out.join(QLatin1Char(' '));
    };
    // The same codes in another order means equal sizes and at least one difference, which bounds
    // both scans. Text A B C against reference A C B gives first 1 and end 3: "codes reordered: B
    // C, the reference C B".
    if (comparison.missing.isEmpty() && comparison.extra.isEmpty()) {
        comparison.result = TranslatorCodeComparison::Result::REORDERED;
        qsizetype first = 0;
        while (text[first] == reference[first])
            ++first;
        qsizetype end = text.size();
        while (text[end - 1] == reference[end - 1])
            --end;
        comparison.reason = QStringLiteral("codes reordered: %1, the reference %2")
                                .arg(names(text, first, end), names(reference, first, end));
        return comparison;
    }
    QStringList parts;
    if (!comparison.missing.isEmpty())
        parts.append(grouped(comparison.missing) + QStringLiteral(" missing"));
    if (!comparison.extra.isEmpty())
        parts.append(grouped(comparison.extra) + QStringLiteral(" extra"));
    comparison.reason = parts.join(QStringLiteral(", "));
    comparison.result = comparison.extra.isEmpty()     ? TranslatorCodeComparison::Result::MISSING
                        : comparison.missing.isEmpty() ? TranslatorCodeComparison::Result::EXTRA
                                                       : TranslatorCodeComparison::Result::MISSING_AND_EXTRA;
    return comparison;
}

TranslatorCodeComparison translator_compare_codes(const FF8Text& text, const FF8Text& reference)
{
    return translator_compare_codes(text.game_data(), translator_control_codes(text), translator_control_codes(reference));
}
