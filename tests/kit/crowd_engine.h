#pragma once

// A fake engine that lists thousands of staff: its meta and state documents on the routes
// the app reads them from.

#include "crowd_office.h"
#include "fake_http.h"

namespace vektest {

inline void serveCrowd(FakeHttpServer &engine, int n)
{
    // As the engine sends them: plain JSON. (The fake server would gzip a reply of type
    // "application/json" itself, and a 12 MB one outlasts its own write time-out.)
    for (const auto &[path, doc] : {std::pair("/api/meta", crowdMeta(n)), std::pair("/api/state", crowdState(n))}) {
        Reply reply = Reply::json(QByteArray::fromStdString(doc.dump()));
        reply.contentType = "application/json; charset=utf-8";
        engine.route("GET", path, reply);
    }
}

} // namespace vektest
