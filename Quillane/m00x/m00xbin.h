#pragma once
// The five refining tables of the menu archive: each a fixed run of named sub-tables of 8-byte
// records. The tables only describe the layout; the refining table section reads and writes them.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

enum class TypeId { ITEM = 0,
                    SPELL = 1,
                    CARD = 2 };

struct Entry {
    static constexpr int ENTRY_SIZE = 8;

    uint16_t text_offset = 0; // message offset in the matching message section
    uint8_t amount_received = 0;
    uint16_t unk = 0; // not interpreted; written back as read
    uint8_t element_in_id = 0;
    uint8_t amount_required = 0;
    uint8_t element_out_id = 0;

    // The record at `pos`; the caller checks that 8 bytes are there.
    static Entry from_bytes(const QByteArray& data, qsizetype pos);
    QByteArray to_bytes() const;
};

struct Data {
    QString name;
    int offset = 0; // first byte of the sub-table in the table
    int nb_entries = 0;
    QList<Entry> entries;
};

class M00xBin {
public:
    static constexpr int NB_TABLE = 5;

    virtual ~M00xBin() = default;

    const QString& name() const { return m_name; }
    TypeId input_id() const { return m_input_id; }
    TypeId output_id() const { return m_output_id; }
    QList<Data>& list_data() { return m_list_data; }
    const QList<Data>& list_data() const { return m_list_data; }

    // Records of all sub-tables, and the table's length in bytes.
    int nb_entries() const;
    int byte_size() const;

protected:
    M00xBin(const QString& name, TypeId input_id, TypeId output_id,
            std::initializer_list<std::pair<const char*, int>> sub_tables);

private:
    QString m_name;
    TypeId m_input_id;
    TypeId m_output_id;
    QList<Data> m_list_data;
};

// Lower-case names: these are the game's own file names.
class m000bin : public M00xBin {
public:
    m000bin();
};
class m001bin : public M00xBin {
public:
    m001bin();
};
class m002bin : public M00xBin {
public:
    m002bin();
};
class m003bin : public M00xBin {
public:
    m003bin();
};
class m004bin : public M00xBin {
public:
    m004bin();
};

// The empty table m00<m00_id>; anything outside 0 to 4 is a ValueError.
std::unique_ptr<M00xBin> make_m00x_bin(int m00_id);
