#pragma once
// The XML file of a monster's animation sequences:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <sequence_animations>
//     <animation id="0">
//       <data>0A 1B</data>
//     </animation>
//   </sequence_animations>
//
// Reading takes the `animation` children of the root (whatever its name) in document order and
// checks the whole file before returning anything: every animation has an integer id and a data child
// of white-space separated hexadecimal bytes, and the ids are exactly 0 .. n-1, each once, as the
// monster writer requires. A failure is one ValueError naming the element, its line and the reason.
#include "aidata.h"

#include <QByteArray>
#include <QList>
#include <QString>

class SeqXml {
public:
    // The file's bytes: UTF-8, lines separated by "\n", none after the last.
    static QByteArray to_xml(const QList<SeqAnimEntry>& sequences);
    // Writes the file whole and atomically; nothing when the file name is empty.
    static void write_file(const QList<SeqAnimEntry>& sequences, const QString& xml_file);

    // The sequences of an XML document, checked as above; at least one.
    static QList<SeqAnimEntry> from_xml(const QByteArray& xml);
    // The same from a file: FileNotFoundError "XML file not found: {file}" when it does not exist;
    // ValueError "Error parsing XML file: ..." when it is not well-formed or does not hold sequences.
    static QList<SeqAnimEntry> read_file(const QString& xml_file);
};
