/*
 * Base of every piece of a file. It holds a pointer to the game data, the bytes with their cached
 * size, an id, the offset where the piece starts, and a name. update_data_hex here only refreshes
 * the cached size; subclasses override it to rebuild the bytes from their parts first.
 */
#include "section.h"

#include "quillaneerrors.h"

Section::Section(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                 const QString& name)
    : m_game_data(&game_data), m_data_hex(data_hex), m_size(static_cast<int>(data_hex.size())), m_id(id),
      m_own_offset(own_offset), m_name(name)
{
}

void Section::_set_data_hex(const QByteArray& new_data_hex)
{
    set_bytes(new_data_hex);
}

const QByteArray& Section::update_data_hex()
{
    m_size = static_cast<int>(m_data_hex.size());
    return m_data_hex;
}

void Section::fill(int fill_value)
{
    // A fill value of 0 would divide by zero below, and a negative one has no meaning.
    if (fill_value <= 0)
        throw ValueError(QStringLiteral("Cannot pad section \"%1\" to a multiple of %2").arg(m_name).arg(fill_value));
    // For example, 10 bytes with fill 4 leave a rest of 2, so 2 zeros are appended to make 12.
    const qsizetype rest = m_data_hex.size() % fill_value;
    if (rest != 0)
        m_data_hex.append(QByteArray(fill_value - rest, '\0'));
    m_size = static_cast<int>(m_data_hex.size());
}

QString Section::to_string() const
{
    return QStringLiteral("Section(id: %1, name: \"%2\", own_offset: %3, size: %4, data: %5)")
        .arg(m_id)
        .arg(m_name)
        .arg(m_own_offset)
        .arg(m_size)
        .arg(QString::fromLatin1(m_data_hex.left(64).toHex(' ')) + (m_data_hex.size() > 64 ? "…" : ""));
}
