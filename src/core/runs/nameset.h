#pragma once
// A set of names held in two blocks, so that a run's million names cost
// little to hold and to let go. A short name is held in its slot, so that
// its look-up reads one place; a longer one in an arena.
#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace runs {

class NameSet {
public:
    // False where the name was there already.
    bool insert(QByteArrayView name);
    bool contains(QByteArrayView name) const;
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

private:
    static constexpr quint32 kEmpty = 0xffffffff;   // the length of an empty slot
    static constexpr size_t kHeldInSlot = 16;       // the longest name a slot holds itself
    struct Slot {
        quint32 hash = 0;
        quint32 length = kEmpty;
        union {
            char bytes[kHeldInSlot];
            qint64 offset;   // in the arena, of a longer name
        };
    };
    QByteArrayView nameIn(const Slot& slot) const;
    static quint32 hashOf(QByteArrayView name);
    // The slot that holds the name, else the empty slot it would go in.
    qsizetype find(QByteArrayView name, quint32 hash) const;
    void grow();

    QByteArray m_arena;
    std::vector<Slot> m_slots;   // open addressing, a power of two of them
    qsizetype m_size = 0;
};

}  // namespace runs
