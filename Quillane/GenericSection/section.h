#pragma once
// Base of every section: a byte buffer with its cached size, its place in its container and a name.
#include "gamedata.h"

#include <QByteArray>
#include <QString>

class Section {
public:
    Section(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
            const QString& name = QString());
    virtual ~Section() = default;

    // The cached size: refreshed only by update_data_hex, _set_data_hex, fill and the rebuilds, so a
    // caller that grows the buffer in place must call update_data_hex before relying on it.
    int get_size() const { return m_size; }
    int size() const { return m_size; }

    // The live buffer, not a copy: changing it changes the section.
    QByteArray& get_data_hex() { return m_data_hex; }
    const QByteArray& get_data_hex() const { return m_data_hex; }
    void _set_data_hex(const QByteArray& new_data_hex);
    // Refreshes the size from the buffer; subclasses rebuild their bytes here first.
    virtual const QByteArray& update_data_hex();

    // Appends zero bytes until the length is a multiple of fill_value (an empty buffer stays empty).
    void fill(int fill_value = 256);

    int get_id() const { return m_id; }
    void set_id(int id) { m_id = id; }
    int get_own_offset() const { return m_own_offset; }
    void set_own_offset(int own_offset) { m_own_offset = own_offset; }
    const QString& get_name() const { return m_name; }
    void set_name(const QString& name) { m_name = name; }
    SectionType get_type() const { return m_type; }
    void set_type(SectionType type) { m_type = type; }
    const GameData& game_data() const { return *m_game_data; }

    explicit operator bool() const { return is_true(); }
    // Debugging text form, only ever printed to the log.
    virtual QString to_string() const;

protected:
    Section(const Section&) = default;
    Section& operator=(const Section&) = default;
    virtual bool is_true() const { return m_size != 0; }
    // The buffer and size together, for the rebuilds of subclasses.
    void set_bytes(const QByteArray& data_hex)
    {
        m_data_hex = data_hex;
        m_size = static_cast<int>(m_data_hex.size());
    }

private:
    const GameData* m_game_data;
    QByteArray m_data_hex;
    int m_size = 0;
    int m_id = 0;
    int m_own_offset = 0;
    QString m_name;
    SectionType m_type = SectionType::DATA;
};
