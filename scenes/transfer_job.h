// What the long transfers of this folder share: the check made before each
// block or frame and after each wait, and the scope that owns the link for
// one transfer (busy state set, editors held) and gives it back on every way
// out.
#pragma once

#include "app/console.h"

namespace kx {

// The link can carry the transfer on: synchronised, port open, not aborted.
inline bool linkAlive(const Console &con, bool aborted)
{
    return !aborted && con.session.Link_State == 2 && con.writer.isOpen();
}

// The menu items' precondition: synchronised with an open port, else the
// "connect first" notice.
inline bool requireLink(Console &con)
{
    return !con.refuseUnlessLinked();
}

class JobScope
{
public:
    JobScope(Console &con, LongJob job) : con_(con)
    {
        con_.xfer.Long_Job = job;
        con_.Editors_Held = true;
    }
    ~JobScope()
    {
        con_.xfer.Long_Job = LongJob::None;
        con_.Editors_Held = false;
    }
    JobScope(const JobScope &) = delete;
    JobScope &operator=(const JobScope &) = delete;
    // The transfer is done with the link; editors send again while the
    // machine settles and the read-back runs.
    void settle()
    {
        con_.xfer.Long_Job = LongJob::Settling;
        con_.Editors_Held = false;
    }

private:
    Console &con_;
};

} // namespace kx
