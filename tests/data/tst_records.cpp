#include "test_registry.h"
#include <QTest>
class Stub_records : public QObject { Q_OBJECT private Q_SLOTS: void none() {} };
VEK_TEST(Stub_records)
#include "tst_records.moc"
