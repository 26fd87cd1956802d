#include "vek_office/core/engine/sample_mode.h"

#include "vek_office/core/engine/demo.h"

namespace vek {

VekApi makeSampleApi(const QString &savedBase, const QString &savedToken)
{
    const QString base = savedBase.isEmpty() ? QStringLiteral("http://localhost:4777") : savedBase;
    return VekApi(base, savedToken, {}, DemoOffice::make());
}

} // namespace vek
