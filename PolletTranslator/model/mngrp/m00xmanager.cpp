/*
 * Keeps refining tables and message sections in two parallel lists. On update, it rewrites each
 * table's offsets from the text sizes of the message section at the same position.
 */
#include "m00xmanager.h"

#include "quillaneerrors.h"

void m00XManager::add_bin(Sectionm00Bin* bin_section)
{
    m_bin_list.append(bin_section);
}

void m00XManager::add_msg(ListFF8Text* msg_section)
{
    m_msg_list.append(msg_section);
}

void m00XManager::update_offset()
{
    // Only the first min(tables, message sections) pairs are touched, so a table without a message
    // section keeps its offsets.
    const qsizetype pairs = qMin(m_bin_list.size(), m_msg_list.size());
    QList<QList<qint64>> all;
    // This first pass only computes, throwing on the first pair that cannot be written. The second
    // pass runs only if every pair passed.
    for (qsizetype i = 0; i < pairs; ++i)
        all.append(m_bin_list[i]->offsets_by_text_list(m_msg_list[i]->get_text_list()));
    for (qsizetype i = 0; i < pairs; ++i)
        m_bin_list[i]->set_offset_by_text_list(m_msg_list[i]->get_text_list());
}
