/*
 * Writes a monster's sequences to the fixed XML layout and reads them back with full checking.
 * to_xml builds the text line by line, and write_file hands it to write_file_atomically. from_xml
 * walks the document with QXmlStreamReader, tracking element depth and collecting the animation
 * children of the root, then checks the ids before returning anything. read_file adds a check that
 * the file exists.
 */
#include "seqxml.h"

#include "atomicfile.h"
#include "quillaneerrors.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

const QString ANIMATION = QStringLiteral("animation");
const QString DATA = QStringLiteral("data");

// Splits on runs of white space, so leading, trailing or repeated blanks are harmless; "A" gives
// 0x0A, "0x1" and "100" are rejected, and empty text gives no bytes.
QByteArray data_bytes(const QString& text, const QString& element)
{
    // One or two digits: "0x", signs and longer numbers are not byte values.
    static const QRegularExpression byte_value(QStringLiteral("^[0-9A-Fa-f]{1,2}$"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QByteArray out;
    for (const QString& token : text.split(blanks, Qt::SkipEmptyParts)) {
        if (!byte_value.match(token).hasMatch())
            throw ValueError(QStringLiteral("%1: \"%2\" is not a hexadecimal byte").arg(element, token));
        out.append(static_cast<char>(token.toUInt(nullptr, 16)));
    }
    return out;
}

} // namespace

QByteArray SeqXml::to_xml(const QList<SeqAnimEntry>& sequences)
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                      QStringLiteral("<sequence_animations>")};
    for (const SeqAnimEntry& sequence : sequences) {
        lines.append(QStringLiteral("  <animation id=\"%1\">").arg(sequence.id));
        // Upper-case pairs, so 0x0a 0x1b become "0A 1B"; a sequence with no bytes gives an empty
        // data element.
        lines.append(QStringLiteral("    <data>%1</data>").arg(QString::fromLatin1(sequence.data.toHex(' ').toUpper())));
        lines.append(QStringLiteral("  </animation>"));
    }
    lines.append(QStringLiteral("</sequence_animations>"));
    // Joined without a trailing line break.
    return lines.join(QLatin1Char('\n')).toUtf8();
}

void SeqXml::write_file(const QList<SeqAnimEntry>& sequences, const QString& xml_file)
{
    // An empty name is quietly a no-op, not an error.
    if (xml_file.isEmpty())
        return;
    write_file_atomically(xml_file, to_xml(sequences));
}

QList<SeqAnimEntry> SeqXml::from_xml(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    QList<SeqAnimEntry> sequences;
    QList<qint64> lines; // where each animation starts, for the id check
    QString root;
    // Depth 1 is the root, whose name is only recorded; depth 2 holds the animation children.
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            --depth;
            continue;
        }
        if (!reader.isStartElement())
            continue;
        ++depth;
        if (depth == 1) {
            root = reader.name().toString();
            continue;
        }
        // skipCurrentElement consumes the skipped element's end tag, which this loop then never
        // sees, so the depth is lowered here.
        if (depth != 2 || reader.name() != ANIMATION) {
            reader.skipCurrentElement();
            --depth;
            continue;
        }

        // One animation element, read whole.
        const qint64 line = reader.lineNumber();
        const QString element = QStringLiteral("animation element %1 (line %2)").arg(sequences.size() + 1).arg(line);
        const QString id_text = reader.attributes().value(QStringLiteral("id")).toString();
        // Reading an absent attribute gives an empty value, so presence has to be checked apart
        // from the value.
        if (!reader.attributes().hasAttribute(QStringLiteral("id")))
            throw ValueError(element + QStringLiteral(": no id attribute"));
        bool ok = false;
        // Trimmed, so id=" 3 " is accepted as 3.
        const int id = id_text.trimmed().toInt(&ok);
        if (!ok)
            throw ValueError(element + QStringLiteral(": the id \"%1\" is not an integer").arg(id_text));
        bool has_data = false;
        QByteArray bytes;
        while (reader.readNextStartElement()) {
            // Other children are skipped, but a second data element is an error.
            if (reader.name() != DATA || has_data) {
                if (reader.name() == DATA)
                    throw ValueError(element + QStringLiteral(": more than one data element"));
                reader.skipCurrentElement();
                continue;
            }
            has_data = true;
            // A child element inside data makes this a reader error, which breaks out and is
            // reported as an XML parse error below.
            const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (reader.hasError())
                break;
            bytes = data_bytes(text, element);
        }
        if (reader.hasError())
            break;
        --depth; // readNextStartElement stopped on the animation's end tag
        if (!has_data)
            throw ValueError(element + QStringLiteral(": no data element"));
        // The third field is always 0 for sequences read from XML.
        sequences.append(SeqAnimEntry{id, bytes, 0});
        lines.append(line);
    }
    if (reader.hasError())
        throw ValueError(QStringLiteral("Error parsing XML file: %1 (line %2, column %3)")
                             .arg(reader.errorString())
                             .arg(reader.lineNumber())
                             .arg(reader.columnNumber()));
    // A well-formed file with no animation child still fails, naming its root.
    if (sequences.isEmpty())
        throw ValueError(QStringLiteral("Error parsing XML file: the root element <%1> holds no animation element")
                             .arg(root));

    // The writer numbers sequences by their id: the ids must be 0 .. n-1, each once.
    const qsizetype n = sequences.size();
    // seen holds, for each id, the line of the element that claimed it; 0 means unclaimed, since
    // reader line numbers start at 1. With ids 0, 1, 3 in a file of three, the 3 is outside 0 ..
    // 2; with ids 0, 2, 2, the third names the line of the second.
    QList<qint64> seen(n, 0);
    for (qsizetype i = 0; i < n; ++i) {
        const int id = sequences[i].id;
        const QString element = QStringLiteral("animation element %1 (line %2)").arg(i + 1).arg(lines[i]);
        if (id < 0 || id >= n)
            throw ValueError(element + QStringLiteral(": id %1 is outside 0 .. %2 (the file holds %3 animations)")
                                           .arg(id)
                                           .arg(n - 1)
                                           .arg(n));
        if (seen[id] != 0)
            throw ValueError(element + QStringLiteral(": id %1 is already used on line %2").arg(id).arg(seen[id]));
        seen[id] = lines[i];
    }
    return sequences;
}

QList<SeqAnimEntry> SeqXml::read_file(const QString& xml_file)
{
    // A directory is also reported as not found.
    if (!QFileInfo(xml_file).isFile())
        throw FileNotFoundError(QStringLiteral("XML file not found: %1").arg(xml_file));
    return from_xml(read_whole_file(xml_file));
}
