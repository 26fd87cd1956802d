#pragma once

// Puts the process-wide director id back when it goes out of scope, on every way out (a
// throw included). Used wherever a partner's director stands in for ours for a while: while
// its mirror store is built and while its office is painted.

#include "vek_office/core/records/models.h"

namespace vek {

class DirectorGuard {
public:
    DirectorGuard() : m_saved(Staff::directorId()) {}
    ~DirectorGuard() { Staff::setDirectorId(m_saved); }
    DirectorGuard(const DirectorGuard &) = delete;
    DirectorGuard &operator=(const DirectorGuard &) = delete;

private:
    QString m_saved;
};

} // namespace vek
