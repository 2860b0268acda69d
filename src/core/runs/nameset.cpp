#include "runs/nameset.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <utility>

namespace runs {

namespace {

quint64 mixed(quint64 x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

// Secret to each process: names another account chose cannot be made to
// meet in one slot.
quint64 processSeed()
{
    static const quint64 seed = QRandomGenerator::system()->generate64();
    return seed;
}

}  // namespace

// Eight bytes at a time: Qt's own hash of a seeded byte array took half the
// time of a run's last look over a folder of a hundred thousand copies.
quint32 NameSet::hashOf(QByteArrayView name)
{
    quint64 hash = processSeed() ^ (quint64(name.size()) * 0x9e3779b97f4a7c15ULL);
    const char* bytes = name.data();
    qsizetype left = name.size();
    for (; left >= 8; left -= 8, bytes += 8) {
        quint64 word;
        std::memcpy(&word, bytes, 8);
        hash = mixed(hash ^ word);
    }
    if (left > 0) {
        quint64 word = 0;
        std::memcpy(&word, bytes, size_t(left));
        hash = mixed(hash ^ word);
    }
    return quint32(hash ^ (hash >> 32));
}

QByteArrayView NameSet::nameIn(const Slot& slot) const
{
    return slot.length <= kHeldInSlot ? QByteArrayView(slot.bytes, slot.length)
                                      : QByteArrayView(m_arena.constData() + slot.offset, slot.length);
}

qsizetype NameSet::find(QByteArrayView name, quint32 hash) const
{
    const qsizetype mask = qsizetype(m_slots.size()) - 1;
    for (qsizetype at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[size_t(at)];
        if (slot.length == kEmpty || (slot.hash == hash && nameIn(slot) == name))
            return at;
    }
}

bool NameSet::insert(QByteArrayView name)
{
    // At most seven slots in ten taken, so that a search soon meets an empty one.
    if ((m_size + 1) * 10 > qsizetype(m_slots.size()) * 7)
        grow();
    const quint32 hash = hashOf(name);
    Slot& slot = m_slots[size_t(find(name, hash))];
    if (slot.length != kEmpty)
        return false;
    slot.hash = hash;
    slot.length = quint32(name.size());
    if (size_t(name.size()) <= kHeldInSlot) {
        std::memcpy(slot.bytes, name.data(), size_t(name.size()));
    } else {
        slot.offset = m_arena.size();
        m_arena.append(name);
    }
    ++m_size;
    return true;
}

bool NameSet::contains(QByteArrayView name) const
{
    return m_size > 0 && m_slots[size_t(find(name, hashOf(name)))].length != kEmpty;
}

void NameSet::grow()
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(16, m_slots.size() * 2)));
    const qsizetype mask = qsizetype(m_slots.size()) - 1;
    for (const Slot& slot : old) {
        if (slot.length == kEmpty)
            continue;
        qsizetype at = slot.hash & mask;
        while (m_slots[size_t(at)].length != kEmpty)
            at = (at + 1) & mask;
        m_slots[size_t(at)] = slot;
    }
}

}  // namespace runs
