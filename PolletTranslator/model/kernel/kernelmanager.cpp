/*
 * Reads and writes kernel.bin from the "sections" array of kernel_bin_data.json. load_bytes reads
 * a header of n + 1 offset entries and checks that the section starts lie inside the file in
 * ascending order. It then cuts each section out and builds data sections with their records, and
 * text sections linked to an earlier data section. Each text section is then split at the offsets
 * its data section holds. build_bytes goes the other way: text sizes give new text offsets, then
 * each section is rebuilt and placed end to end with its start written into the header. Loading
 * builds into locals and keeps them only when every check passes.
 */
#include "kernelmanager.h"

#include "atomicfile.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// An offset of 0xFFFF marks a field with no text, and the checks skip it.
constexpr qint64 NO_TEXT_OFFSET = 0xFFFF;

QJsonArray description(const GameData& game_data)
{
    const QJsonValue sections = game_data.kernel_data_json.value(QStringLiteral("sections"));
    // A missing or empty array throws, so a load never goes on with zero sections.
    if (!sections.isArray() || sections.toArray().isEmpty())
        throw ValueError(QStringLiteral("kernel_bin_data.json is not loaded or lists no sections"));
    return sections.toArray();
}

int int_member(const QJsonObject& entry, const char* key, int position)
{
    const QJsonValue value = entry.value(QLatin1String(key));
    // Only non-negative whole JSON numbers pass: 12 passes, while 12.5, -1 or the string "12"
    // throw.
    if (!value.isDouble() || value.toDouble() != double(value.toInt()) || value.toInt() < 0)
        throw ValueError(QStringLiteral("kernel_bin_data.json: section entry %1 needs a whole number \"%2\"")
                             .arg(position)
                             .arg(QLatin1String(key)));
    return value.toInt();
}

QString hex(qint64 value)
{
    // hex(300) gives "0x12c".
    return QStringLiteral("0x%1").arg(value, 0, 16);
}

// Text offsets must lead to texts the rebuild can write back as they were: inside the section, in
// field order, each text ended by its terminator.
void check_text_offsets(const ListFF8Text& texts, const QList<qint64>& offsets)
{
    const QByteArray& block = texts.get_data_hex();
    QList<qsizetype> usable;
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        if (offsets[i] == NO_TEXT_OFFSET)
            continue;
        // An offset equal to the section size is allowed and leaves that text empty.
        if (offsets[i] > block.size())
            throw ValueError(QStringLiteral("Section %1 \"%2\": text %3 starts at %4, past the end of the section (%5 bytes)")
                                 .arg(texts.get_id())
                                 .arg(texts.get_name())
                                 .arg(i)
                                 .arg(hex(offsets[i]))
                                 .arg(block.size()));
        // The order is compared against the last usable offset, so 0xFFFF markers between two
        // texts do not count. Equal offsets are allowed.
        if (!usable.isEmpty() && offsets[i] < offsets[usable.last()])
            throw ValueError(QStringLiteral("Section %1 \"%2\": text %3 starts at %4, before text %5 (%6); texts out of "
                                            "order cannot be written back safely")
                                 .arg(texts.get_id())
                                 .arg(texts.get_name())
                                 .arg(i)
                                 .arg(hex(offsets[i]))
                                 .arg(usable.last())
                                 .arg(hex(offsets[usable.last()])));
        usable.append(i);
    }
    for (qsizetype u = 0; u < usable.size(); ++u) {
        const qint64 start = offsets[usable[u]];
        // Each text runs to the next usable offset or to the section end. For example, texts at 0
        // and 5 whose first 0x00 after 0 is at 7 throw.
        const qint64 end = u + 1 < usable.size() ? offsets[usable[u + 1]] : block.size();
        // When two texts share a start (end == start), the terminator is not checked.
        if (end > start && block.indexOf('\0', start) >= end)
            throw ValueError(QStringLiteral("Section %1 \"%2\": text %3 at %4 has no terminator before %5")
                                 .arg(texts.get_id())
                                 .arg(texts.get_name())
                                 .arg(usable[u])
                                 .arg(hex(start))
                                 .arg(u + 1 < usable.size() ? QStringLiteral("the next text") : QStringLiteral("the end of the section")));
        // indexOf returns -1 when no 0x00 follows, which the test above lets through. This catches
        // that case.
        if (end > start && block.indexOf('\0', start) < 0)
            throw ValueError(QStringLiteral("Section %1 \"%2\": text %3 at %4 has no terminator")
                                 .arg(texts.get_id())
                                 .arg(texts.get_name())
                                 .arg(usable[u])
                                 .arg(hex(start)));
    }
}

// The texts in list order, which set_all_offset lays out one after another.
QList<FF8Text*> text_pointers(ListFF8Text& list)
{
    QList<FF8Text*> out;
    for (const auto& text : list.get_text_list())
        out.append(text.get());
    return out;
}

} // namespace

KernelManager::KernelManager(const GameData& game_data) : m_game_data(&game_data) {}

void KernelManager::load_file(const QString& file)
{
    load_bytes(read_whole_file(file));
}

void KernelManager::load_bytes(const QByteArray& data)
{
    const GameData& game_data = *m_game_data;
    const QJsonArray entries = description(game_data);
    const qsizetype n = entries.size();
    // With n description entries the header is n + 1 entries of OFFSET_SIZE bytes. A shorter file
    // throws before anything is read.
    const qint64 header_size = (n + 1) * SectionHeader::OFFSET_SIZE;
    if (data.size() < header_size)
        throw ValueError(QStringLiteral("The file is %1 bytes long, shorter than the kernel header (%2 bytes for %3 "
                                        "sections): not a kernel.bin file")
                             .arg(data.size())
                             .arg(header_size)
                             .arg(n));

    std::vector<std::unique_ptr<Section>> sections;
    auto header = std::make_unique<SectionHeader>(game_data, data.left(header_size));
    QList<qint64> starts;
    for (int k = 1; k <= n; ++k) {
        // A missing entry reads as 0, which then fails the start < header_size test.
        const qint64 start = header->get_section_offset_value_from_id(k).value_or(0);
        if (start < header_size || start > data.size())
            throw ValueError(QStringLiteral("Header entry %1 places section %1 at %2, outside the file (header ends at "
                                            "%3, file is %4 bytes)")
                                 .arg(k)
                                 .arg(hex(start))
                                 .arg(hex(header_size))
                                 .arg(data.size()));
        // Starts must not go down. Equal starts leave an empty section between them.
        if (!starts.isEmpty() && start < starts.last())
            throw ValueError(QStringLiteral("Header entry %1 places section %1 at %2, before section %3 (%4): sections out "
                                            "of order")
                                 .arg(k)
                                 .arg(hex(start))
                                 .arg(k - 1)
                                 .arg(hex(starts.last())));
        starts.append(start);
    }
    // The header sits at index 0, so section k sits at index k, which the lookup of linked
    // sections relies on.
    sections.push_back(std::move(header));

    for (int i = 0; i < n; ++i) {
        const int k = i + 1;
        const QJsonObject entry = entries[i].toObject();
        const qint64 start = starts[i];
        // A section ends where the next one starts, and the last one ends at the file's end.
        const qint64 end = k < n ? starts[i + 1] : data.size();
        const QByteArray bytes = data.mid(start, end - start);
        const QString name = entry.value(QStringLiteral("section_name")).toString();
        const QJsonValue type = entry.value(QStringLiteral("type"));
        // The "type" member is compared as a JSON number with the SectionType values.
        if (type == QJsonValue(int(SectionType::DATA))) {
            auto section = std::make_unique<kernel::SectionData>(
                game_data, bytes, k, static_cast<int>(start), int_member(entry, "sub_section_nb_text_offset", k), name);
            section->init_subsection(int_member(entry, "sub_section_size", k), int_member(entry, "number_sub_section", k));
            sections.push_back(std::move(section));
        } else if (type == QJsonValue(int(SectionType::FF8_TEXT))) {
            const int linked = int_member(entry, "section_id_data_linked", k);
            kernel::SectionData* data_section =
                linked >= 1 && linked < k ? dynamic_cast<kernel::SectionData*>(sections[linked].get()) : nullptr;
            if (!data_section)
                throw ValueError(QStringLiteral("kernel_bin_data.json: text section %1 \"%2\" links to section %3, which "
                                                "is not an earlier data section")
                                     .arg(k)
                                     .arg(name)
                                     .arg(linked));
            sections.push_back(std::make_unique<ListFF8Text>(game_data, bytes, k, static_cast<int>(start), name,
                                                             data_section));
        } else {
            throw ValueError(QStringLiteral("kernel_bin_data.json: section %1 \"%2\" has the type %3; only \"data\" and "
                                            "\"text\" sections can be read")
                                 .arg(k)
                                 .arg(name)
                                 .arg(entry.value(QStringLiteral("type")).toVariant().toString()));
        }
    }

    // This second pass runs once every section exists, so a text section can be paired after its
    // data section is complete.
    for (const auto& section : sections) {
        auto* texts = dynamic_cast<ListFF8Text*>(section.get());
        if (!texts)
            continue;
        // The static_cast holds because the first pass only accepted a SectionData as the link.
        auto* data_section = static_cast<kernel::SectionData*>(texts->get_section_data_linked());
        // A data section can feed only one text section. A second text section naming it throws.
        if (data_section->get_section_text_linked())
            throw ValueError(QStringLiteral("kernel_bin_data.json: sections %1 and %2 both take their texts from section %3")
                                 .arg(data_section->get_section_text_linked()->get_id())
                                 .arg(texts->get_id())
                                 .arg(data_section->get_id()));
        data_section->set_section_text_linked(texts);
        const QList<qint64> offsets = data_section->get_all_offset();
        // The offsets are checked before init_text splits the text block at them.
        check_text_offsets(*texts, offsets);
        texts->init_text(offsets);
    }
    m_section_list = std::move(sections);
}

QByteArray KernelManager::build_bytes()
{
    if (m_section_list.empty())
        throw ValueError(QStringLiteral("No kernel file is loaded"));
    auto* header = static_cast<SectionHeader*>(m_section_list.front().get());
    // Offsets of the data sections first: they only depend on the texts' sizes, and a failure here
    // leaves the header and the text sections untouched.
    for (std::size_t k = 1; k < m_section_list.size(); ++k)
        if (auto* data = dynamic_cast<kernel::SectionData*>(m_section_list[k].get()); data && data->get_section_text_linked())
            data->set_all_offset(text_pointers(*data->get_section_text_linked()));
    // Sections follow the header end to end. A 100-byte header and sections of 40 and 60 bytes
    // give starts 100 and 140 and a 200-byte file.
    qint64 running = header->get_size();
    for (std::size_t k = 1; k < m_section_list.size(); ++k) {
        Section& section = *m_section_list[k];
        // The bytes are rebuilt before get_size, because new texts or offsets can change the
        // section's size.
        section.update_data_hex();
        // The start is tested before it goes into a header entry that cannot go above 0xFFFFFFFF.
        if (running > 0xFFFFFFFFLL)
            throw ValueError(QStringLiteral("The kernel file would be larger than 4 GiB"));
        header->set_section_offset_value_from_id(static_cast<int>(k), running);
        section.set_own_offset(static_cast<int>(running));
        running += section.get_size();
    }
    QByteArray bytes;
    bytes.reserve(running);
    // The header comes first, then each section in index order, matching the starts just written.
    for (const auto& section : m_section_list)
        bytes.append(section->get_data_hex());
    return bytes;
}

void KernelManager::save_file(const QString& file)
{
    write_file_atomically(file, build_bytes());
}

QList<ListFF8Text*> KernelManager::text_sections() const
{
    QList<ListFF8Text*> out;
    for (const auto& section : m_section_list)
        if (auto* texts = dynamic_cast<ListFF8Text*>(section.get()))
            out.append(texts);
    return out;
}

int KernelManager::compressibility_factor(int section_id) const
{
    const QJsonValue sections = m_game_data->kernel_data_json.value(QStringLiteral("sections"));
    for (const QJsonValue& entry : sections.toArray())
        if (entry.toObject().value(QStringLiteral("id")).toInt(-1) == section_id) {
            const int factor = entry.toObject().value(QStringLiteral("compressibility_factor")).toInt(0);
            // A factor outside 0 to 3, or a missing one, becomes 0.
            return factor >= 0 && factor <= 3 ? factor : 0;
        }
    return 0;
}
