#pragma once
// A file that came out of its path, or was claimed from it, going back. The
// one rule: nothing that came out of a path is ever deleted. What cannot go
// back is set aside under a name that says what it is.
#include <QByteArray>

namespace platform::detail {

// The two names of the folder swap their files in one step: 0, or -1 with
// errno (ENOSYS where the system, or a test, has no such step).
int exchangeNames(int folder, const QByteArray& a, const QByteArray& b);

struct PutBack {
    enum class Result {
        Back,       // the file is at the path again
        SetAside,   // a newer file holds the path: this one is `aside`
        Refused,    // it could not go back; it is `aside`, or where it was when that is empty
    };
    Result result = Result::Refused;
    QByteArray aside;
};

// `from` in the folder back at `name`. With `ours` (the inode of the file
// this writer put at `name`, which `from` came out of), the two are
// exchanged, and what comes out is deleted only if it is `ours`; a save
// newer still goes back to the path. Without, `from` is renamed there,
// never over a file.
PutBack putBack(int folder, const QByteArray& from, const QByteArray& name, const quint64* ours = nullptr);

// `from` renamed `<of>.guardado-<yyyymmdd-hhmmss>` in the folder (-2, -3...
// for a second of the same second), never over a file. Empty when it could
// not be.
QByteArray setAside(int folder, const QByteArray& from, const QByteArray& of);

}  // namespace platform::detail
