#pragma once
// Replaces whose last steps wait, so that a bulk run flushes the character
// folder once for many files instead of once for each (docs/write-protocol.md):
// the folder flush, the second look at what came out of the path, and the
// removal of the side name that holds it. Until then each old file stays
// open and locked by this writer, with its bytes' second name in the run's
// folder where one is kept. One owner, on one thread; a platform whose
// replace cannot wait settles each at once, and none is ever waiting.
#include "platform/fsys.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace platform {

class Settling {
public:
    struct Waiting;   // one replace, as the platform's exchange leaves it

    Settling();
    ~Settling();   // settles what is left: nothing stays half done
    Settling(const Settling&) = delete;
    Settling& operator=(const Settling&) = delete;

    int size() const { return int(m_waiting.size()); }
    // Enough are waiting, or the oldest has waited long enough, to settle now.
    bool due() const;
    // For each replace waiting, in the order made: Failure::None where it
    // holds; otherwise why it was undone (the file that came out is back at
    // its path or set aside, its copy in the run's folder taken back):
    // Changed where a save landed in between.
    std::vector<Failure> settle();

    // For the exchange: one more replace to settle.
    void add(std::unique_ptr<Waiting> waiting);

private:
    std::vector<std::unique_ptr<Waiting>> m_waiting;
    qint64 m_oldestMs = 0;
};

}  // namespace platform
